// The archive reader, with the app's records registered. Any bytes are read without harm; what
// reads back archives again, and those bytes read and archive to the very same bytes.
#include "Check.h"
#include "Entity/CommentEntity.h"
#include "Entity/MarketEntity.h"
#include "Entity/ModelBase.h"
#include "Entity/OrganizationEntity.h"
#include "Entity/SchoolActivityEntity.h"
#include "Entity/UserInfoEntity.h"
#include "kit/foundation/Archiver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        pellak::MarketEntity::fields().registerTree();
        pellak::UserInfoEntity::fields().registerTree();
        pellak::SchoolActivityEntity::fields().registerTree();
        pellak::OrganizationEntity::fields().registerTree();
        pellak::CommentEntity::fields().registerTree();
        return true;
    }();
    (void)registered;

    kit::Value value = kit::Archiver::unarchiveValue(fuzz::bytes(data, size));
    pellak::model::unarchive(fuzz::bytes(data, size));
    if (value.isNone()) {
        return 0;
    }
    kit::Data archived = kit::Archiver::archive(value);
    if (archived.empty()) {
        return 0;
    }
    kit::Value again = kit::Archiver::unarchiveValue(archived);
    FUZZ_CHECK(!again.isNone());
    FUZZ_CHECK(kit::Archiver::archive(again) == archived);
    return 0;
}
