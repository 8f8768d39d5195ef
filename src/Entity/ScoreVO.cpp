/*
 * Reads exam results, choice options and the subject tree from replies. Each type has one schema,
 * and its factories pass fill() just the properties their kind of reply supplies. Where a reply
 * uses other keys than the schema, the factory first copies the values into a small dictionary
 * under the schema's keys.
 */
#include "Entity/ScoreVO.h"

namespace pellak {

const model::Schema& ScoreVO::fields() {
    static const auto schema = model::schema<ScoreVO>("ScoreVO")({
        {"userName", &ScoreVO::userName},
        {"schoolName", &ScoreVO::schoolName},
        {"strType", &ScoreVO::strType, "type"},
        {"strYear", &ScoreVO::strYear, "year"},
        {"strMonth", &ScoreVO::strMonth, "month"},
        {"strTime", &ScoreVO::strTime, "time"},
        {"codeUrl", &ScoreVO::codeUrl, nullptr, model::NotArchived},
        {"examCardNum", &ScoreVO::examCardNum},
        {"idCardNum", &ScoreVO::idCardNum},
        {"totalScore", &ScoreVO::totalScore},
        {"hearingScore", &ScoreVO::hearingScore, "hearing"},
        {"readScore", &ScoreVO::readScore, "read"},
        {"writingScore", &ScoreVO::writingScore, "writing"},
        {"isPass", &ScoreVO::isPass},
    });
    return schema;
}

std::shared_ptr<ScoreVO> ScoreVO::cetScore(const kit::Value& obj) {
    auto score = create();
    // The year, month, identity card number and pass flag are not read for CET and keep their
    // defaults.
    score->fill(obj, {"userName", "schoolName", "strType", "strTime", "examCardNum", "totalScore",
                      "hearingScore", "readScore", "writingScore", "codeUrl"});
    return score;
}

std::shared_ptr<ScoreVO> ScoreVO::ncreScore(const kit::Value& obj) {
    auto score = create();
    // totalScore is left out because its row reads the key "totalScore", which is not where this
    // reply holds the total.
    score->fill(obj, {"userName", "schoolName", "strType", "strYear", "strMonth", "examCardNum", "isPass"});
    // The NCRE result names its total "score" and carries no identity card number of its own.
    kit::Dictionary renamed;
    // For example, a "score" of 85 and an "examCardNum" of "123" end up as totalScore 85 and
    // idCardNum "123".
    renamed.set("totalScore", obj["score"]);
    renamed.set("idCardNum", obj["examCardNum"]);
    // Naming just these two properties keeps the second fill off those already read from obj.
    score->fill(kit::Value(renamed), {"totalScore", "idCardNum"});
    return score;
}

const model::Schema& ExamDateVO::fields() {
    static const auto schema = model::schema<ExamDateVO>("ExamDateVO")({
        {"numID", &ExamDateVO::numID, "id"},
        {"strContent", &ExamDateVO::strContent, "name"},
        {"strRmark", &ExamDateVO::strRmark, "remarks"},
        {"states", &ExamDateVO::states, "state"},
    });
    return schema;
}

std::shared_ptr<ExamDateVO> ExamDateVO::option(const kit::Value& dictionary) {
    auto option = create();
    // strRmark is not read for an option and stays empty.
    option->fill(dictionary, {"numID", "strContent", "states"});
    return option;
}

std::shared_ptr<ExamDateVO> ExamDateVO::cetInfo(const kit::Value& obj) {
    auto info = create();
    kit::Dictionary renamed;
    // The keys must be "name" and "remarks", since the rows of strContent and strRmark look those
    // up.
    renamed.set("name", obj["currentCet"]);
    renamed.set("remarks", obj["remarks"]);
    info->fill(kit::Value(renamed), {"strContent", "strRmark"});
    return info;
}

const model::Schema& SubjectVO::fields() {
    static const auto schema = model::schema<SubjectVO>("SubjectVO")({
        {"numId", &SubjectVO::numId, "id"},
        {"strContent", &SubjectVO::strContent, "name"},
        {"numParent", &SubjectVO::numParent, "parent"},
        {"childSubjects", &SubjectVO::childSubjects, "childSubject"},
        {"states", &SubjectVO::states, "state"},
    });
    return schema;
}

std::shared_ptr<SubjectVO> SubjectVO::subject(const kit::Value& dictionary) {
    auto node = create();
    // childSubjects is not listed, because the loop below builds the children itself.
    node->fill(dictionary, {"numId", "strContent", "numParent", "states"});
    // A missing or non-array "childSubject" becomes an empty array, so such a node is a leaf.
    for (const kit::Value& child : dictionary["childSubject"].array().value_or(kit::Array())) {
        if (child.isDictionary()) {
            auto level = create();
            // A child's own "childSubject" is not followed, which limits the tree to two levels.
            level->fill(child, {"numId", "strContent", "numParent", "states"});
            node->childSubjects.push_back(std::move(level));
        }
    }
    return node;
}

} // namespace pellak
