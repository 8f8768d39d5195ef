#pragma once
// The national exam queries: ScoreVO (one CET or NCRE result, also kept on the device between
// launches), ExamDateVO (one option of a choice list, or the CET page texts) and SubjectVO (one
// node of the NCRE subject tree).

#include "Entity/ModelBase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct ScoreVO : Record<ScoreVO> {
    std::optional<std::string> userName;
    std::optional<std::string> schoolName;
    std::optional<std::string> strType;  // "type": the exam and level
    std::optional<std::string> strYear;  // NCRE "year"
    std::optional<std::string> strMonth; // NCRE "month"
    std::optional<std::string> strTime;  // CET "time": "<year>年<month>月"
    // CET: the captcha picture the server asks to be solved before it answers; never archived.
    std::optional<std::string> codeUrl;
    std::optional<std::string> examCardNum;
    std::optional<std::string> idCardNum;
    double totalScore = 0;   // CET "totalScore", NCRE "score"
    double hearingScore = 0; // CET "hearing"
    double readScore = 0;    // CET "read"
    double writingScore = 0; // CET "writing"
    bool isPass = false;     // NCRE

    static const model::Schema& fields();
    // From the "obj" of a CET or an NCRE result reply.
    static std::shared_ptr<ScoreVO> cetScore(const kit::Value& obj);
    static std::shared_ptr<ScoreVO> ncreScore(const kit::Value& obj);
};

struct ExamDateVO : Record<ExamDateVO> {
    std::int64_t numID = 0; // "id", sent back to the server
    std::optional<std::string> strContent;
    std::optional<std::string> strRmark;
    std::int32_t states = 0;

    static const model::Schema& fields();
    // An NCRE date or province option: "id", "name", "state".
    static std::shared_ptr<ExamDateVO> option(const kit::Value& dictionary);
    // The CET page texts: "currentCet", "remarks".
    static std::shared_ptr<ExamDateVO> cetInfo(const kit::Value& obj);
};

struct SubjectVO : Record<SubjectVO> {
    std::int64_t numId = 0; // "id"
    std::optional<std::string> strContent;
    std::int64_t numParent = 0; // "parent"
    std::vector<std::shared_ptr<SubjectVO>> childSubjects;
    std::int32_t states = 0;

    static const model::Schema& fields();
    // A top node with its levels from "childSubject" (deeper levels are not read).
    static std::shared_ptr<SubjectVO> subject(const kit::Value& dictionary);
};

} // namespace pellak
