#pragma once
// The national exam queries on the REST servers: the CET page texts, captchas, the CET and NCRE
// results and the NCRE choice lists (exam dates, provinces, levels). A reply succeeds when "code"
// is 0 and "result" true; a refusal hands the failed block the server's "msg", a network failure
// nothing but the error. Nothing is shown.

#include "net/Object+PortAPI.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
struct ExamDateVO;
struct ScoreVO;
struct SubjectVO;
} // namespace pellak

namespace pellak::PortAPI {

using OptionalText = std::optional<std::string>;
// The captcha picture's address and the captcha state that goes back with the typed code.
using CaptchaBlock = std::function<void(const std::string& url, const std::string& state)>;

void getQueryCetInfo(kit::Object& sender, ResultBlock<std::shared_ptr<ExamDateVO>> success,
                     FailedBlock failed);
void getQueryCetCode(kit::Object& sender, CaptchaBlock success, FailedBlock failed);
// The CET result; one whose codeUrl is set asks for a (new) captcha instead. The ticket number,
// ID-card number, code and state are sent only when they hold visible text.
void getQueryCet(kit::Object& sender, const OptionalText& name, const OptionalText& examCardNum,
                 const OptionalText& idCardNum, const OptionalText& validCode, const OptionalText& cookie,
                 ResultBlock<std::shared_ptr<ScoreVO>> success, FailedBlock failed);
void getQueryNcreCode(kit::Object& sender, CaptchaBlock success, FailedBlock failed);
void getQueryNcreDate(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<ExamDateVO>>> success,
                      FailedBlock failed);
void getQueryNcreProvince(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<ExamDateVO>>> success,
                          FailedBlock failed);
// The subjects with their levels.
void getQueryNcreSubject(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<SubjectVO>>> success,
                         FailedBlock failed);
void getQueryNcre(kit::Object& sender, const OptionalText& name, const OptionalText& ncreDateID,
                  const OptionalText& ncreProvinceID, const OptionalText& ncreSubject,
                  const OptionalText& examCardNum, const OptionalText& idCardNum,
                  const OptionalText& validCode, const OptionalText& cookie,
                  ResultBlock<std::shared_ptr<ScoreVO>> success, FailedBlock failed);

} // namespace pellak::PortAPI
