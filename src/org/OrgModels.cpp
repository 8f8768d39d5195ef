/*
 * Ties the fields of the club, search, news and activity records to their members, and works out
 * what the screens need from them: the user's role in a club and the height of an introduction.
 * Each record type has one schema, built on the first call of its fields() and shared from then
 * on. Role text goes through trimmed and roleText before orgRole turns it into a role, and the
 * free functions at the end of that chain also accept a missing record. Introduction heights are
 * measured on first use and kept in the record.
 */
#include "org/OrgModels.h"

#include "CoreLib/String+XTSize.h"
#include "Entity/ServerTexts.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Screen.h"

#include <algorithm>

namespace pellak {

namespace {

// The height of an introduction in the 12-point system font, wrapped at the screen width less 104.
double introductionHeight(const std::optional<std::string>& text) {
    // Nothing is measured for a missing or empty text, so its height is exactly 0.
    if (!text || text->empty()) {
        return 0;
    }
    // The width comes from the screen, not from the label: a 375-point screen wraps at 271. A
    // measured height of 45 gives 44, and the lower bound of 0 keeps the subtraction from going
    // negative.
    const double width = kit::Screen::main().bounds().width() - 104;
    // The measurer adds one point of slack on the wrapped side; the block is the text's own height.
    return std::max(0.0, XTSize::sizeWithFontByWidth(*text, kit::Font::systemFont(12), width).height - 1);
}

std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    // Blank text has to stop here, since substr throws when it starts at npos. For " -1 " begin is
    // 1 and end is 2, which gives the two characters "-1".
    if (begin == std::string::npos) {
        return {};
    }
    const auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

} // namespace

const model::Schema& SchoolOrgsModel::fields() {
    // A static local is built once and lives until the program ends, so the returned reference
    // stays valid. An entry's third value names the key where it differs from the member's name;
    // nullptr leaves it out when only the fourth value is wanted.
    static const auto schema = model::schema<SchoolOrgsModel>("SchoolOrgsModel")({
        {"clubId", &SchoolOrgsModel::clubId, "id"},
        {"name", &SchoolOrgsModel::name, nullptr, ServerTexts::kName},
        {"headPic", &SchoolOrgsModel::headPic},
        {"startTime", &SchoolOrgsModel::startTime},
    });
    return schema;
}

const model::Schema& SchoolMyOrgsModel::fields() {
    static const auto schema = model::schema<SchoolMyOrgsModel>("SchoolMyOrgsModel")({
        {"clubId", &SchoolMyOrgsModel::clubId, "id"},
        {"name", &SchoolMyOrgsModel::name, nullptr, ServerTexts::kName},
        {"headPic", &SchoolMyOrgsModel::headPic},
        {"startTime", &SchoolMyOrgsModel::startTime},
        {"position", &SchoolMyOrgsModel::position},
        {"msgCount", &SchoolMyOrgsModel::msgCount, "newMes"},
    });
    return schema;
}

const model::Schema& SchoolSearchDataModel::fields() {
    // clubId has no separate key here, unlike in the two club records above, so entries cannot be
    // copied between these schemas unchanged.
    static const auto schema = model::schema<SchoolSearchDataModel>("SchoolSearchDataModel")({
        {"clubId", &SchoolSearchDataModel::clubId},
        {"number", &SchoolSearchDataModel::number},
        {"name", &SchoolSearchDataModel::name, nullptr, ServerTexts::kName},
    });
    return schema;
}

const model::Schema& SchoolOrgSearchResultModel::fields() {
    using M = SchoolOrgSearchResultModel;
    static const auto schema = model::schema<M>("SchoolOrgSearchResultModel")({
        {"resultOrgId", &M::resultOrgId, "id"},
        {"number", &M::number},
        {"name", &M::name, nullptr, ServerTexts::kName},
        {"headPic", &M::headPic},
        {"qrcode", &M::qrcode},
        {"introduce", &M::introduce, nullptr, ServerTexts::kDescription},
        {"typeId", &M::typeId},
        {"orgId", &M::orgId},
        {"startTime", &M::startTime},
        {"endTime", &M::endTime},
        {"sum", &M::sum},
        {"type", &M::type},
        {"org", &M::org},
    });
    return schema;
}

double SchoolOrgSearchResultModel::introduceHeight() {
    // Zero doubles as "not measured yet". An empty introduction is therefore looked at again on
    // each call, which costs little, while a height above zero is returned as it is, even if the
    // text has changed since.
    if (introduceHeight_ == 0) {
        introduceHeight_ = introductionHeight(introduce);
    }
    return introduceHeight_;
}

const model::Schema& OrgDetailVCModel::fields() {
    using M = OrgDetailVCModel;
    // role is kept as the text that came in; read it through roleText or orgRole, which deal with
    // blanks and unknown values.
    static const auto schema = model::schema<M>("OrgDetailVCModel")({
        {"clubId", &M::clubId, "id"},
        {"number", &M::number},
        {"name", &M::name, nullptr, ServerTexts::kName},
        {"category", &M::category},
        {"image", &M::image},
        {"headPic", &M::headPic},
        {"typeId", &M::typeId},
        {"orgId", &M::orgId},
        {"introduce", &M::introduce, nullptr, ServerTexts::kDescription},
        {"type", &M::type},
        {"org", &M::org},
        {"pending", &M::pending},
        {"qrcode", &M::qrcode},
        {"role", &M::role},
        {"isjoined", &M::isjoined},
        {"visible", &M::visible},
    });
    return schema;
}

// Anything but the five known texts falls back to "0", the role with the fewest rights. " 2\n"
// becomes "2", while "4", "01" and a missing role all give "0".
std::string OrgDetailVCModel::roleText() const {
    const std::string text = trimmed(role.value_or(""));
    for (const char* known : {"0", "1", "2", "3", "-1"}) {
        if (text == known) {
            return text;
        }
    }
    return "0";
}

OrgRole OrgDetailVCModel::orgRole() const {
    const std::string text = roleText();
    if (text == "3") {
        return OrgRole::Member;
    }
    // The difference between "1" and "2" is lost here; code that needs it, such as the grid's
    // position button, has to ask roleText.
    if (text == "1" || text == "2") {
        return OrgRole::Officer;
    }
    if (text == "-1") {
        return OrgRole::Head;
    }
    return OrgRole::Outsider;
}

bool OrgDetailVCModel::isOfficer() const {
    return orgRoleIsOfficer(orgRole());
}

double OrgDetailVCModel::introduceHeight() {
    // The added 20 makes the height non-zero even without a text, so the first call settles it: an
    // empty introduction gives 20 and stays at 20, and a text 44 high gives 64. Fill introduce
    // before the first call.
    if (introduceHeight_ == 0) {
        introduceHeight_ = introductionHeight(introduce) + 20;
    }
    return introduceHeight_;
}

// Without a record the answer is Outsider, so callers need no null check and grant no rights while
// the club is not loaded.
OrgRole orgRoleOf(const std::shared_ptr<OrgDetailVCModel>& record) {
    return record ? record->orgRole() : OrgRole::Outsider;
}

// The head counts as an officer too, so this covers "1", "2" and "-1".
bool orgRoleIsOfficer(OrgRole role) {
    return role == OrgRole::Officer || role == OrgRole::Head;
}

const model::Schema& OrgDetailDisplayModel::fields() {
    using M = OrgDetailDisplayModel;
    // cellId is the entry's own "id"; userId is a separate field and keeps its own name as key.
    static const auto schema = model::schema<M>("OrgDetailDisplayModel")({
        {"cellId", &M::cellId, "id"},
        {"content", &M::content, nullptr, ServerTexts::kDescription},
        {"userId", &M::userId},
        {"gmtCreate", &M::gmtCreate},
        {"crsyear", &M::crsyear},
        {"month", &M::month},
        {"day", &M::day},
        {"times", &M::times},
        {"year", &M::year},
        {"img", &M::img},
    });
    return schema;
}

const model::Schema& cellImages::fields() {
    // The keys are positions counted from zero, so each lies one below its member's name: third
    // reads "2". Nine pictures fit; a key "9" has no member here.
    static const auto schema = model::schema<cellImages>("cellImages")({
        {"first", &cellImages::first, "0"},
        {"second", &cellImages::second, "1"},
        {"third", &cellImages::third, "2"},
        {"forth", &cellImages::forth, "3"},
        {"fifth", &cellImages::fifth, "4"},
        {"sixth", &cellImages::sixth, "5"},
        {"seventh", &cellImages::seventh, "6"},
        {"eighth", &cellImages::eighth, "7"},
        {"ninth", &cellImages::ninth, "8"},
    });
    return schema;
}

const model::Schema& OrgDetailApplyLabelModel::fields() {
    static const auto schema = model::schema<OrgDetailApplyLabelModel>("OrgDetailApplyLabelModel")({
        {"labelId", &OrgDetailApplyLabelModel::labelId, "id"},
        {"name", &OrgDetailApplyLabelModel::name, nullptr, ServerTexts::kName},
    });
    return schema;
}

const model::Schema& SchoolOrgLatestNewsModel::fields() {
    using M = SchoolOrgLatestNewsModel;
    // Every key equals its member's name, so renaming an entry's text changes what is read.
    static const auto schema = model::schema<M>("SchoolOrgLatestNewsModel")({
        {"activityId", &M::activityId},
        {"sponsor", &M::sponsor},
        {"schoolId", &M::schoolId},
        {"type", &M::type},
        {"online", &M::online},
        {"vote", &M::vote},
        {"volunteer", &M::volunteer},
        {"title", &M::title},
        {"comefrom", &M::comefrom},
        {"listImage", &M::listImage},
        {"place", &M::place},
        {"browse", &M::browse},
        {"startTime", &M::startTime},
        {"endTime", &M::endTime},
        {"time", &M::time},
        {"comments", &M::comments},
        {"belongs", &M::belongs},
    });
    return schema;
}

const model::Schema& OrgActivityModel::fields() {
    using M = OrgActivityModel;
    // The same fields as the latest news record above, without comefrom and belongs; a change to a
    // shared field has to be made in both schemas.
    static const auto schema = model::schema<M>("OrgActivityModel")({
        {"activityId", &M::activityId},
        {"sponsor", &M::sponsor},
        {"schoolId", &M::schoolId},
        {"type", &M::type},
        {"online", &M::online},
        {"volunteer", &M::volunteer},
        {"title", &M::title},
        {"listImage", &M::listImage},
        {"place", &M::place},
        {"browse", &M::browse},
        {"startTime", &M::startTime},
        {"endTime", &M::endTime},
        {"time", &M::time},
        {"comments", &M::comments},
        {"vote", &M::vote},
    });
    return schema;
}

} // namespace pellak
