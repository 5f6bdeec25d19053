/*
 * Defines each shared enum's texts, which are matched to the variants by position: the first text
 * reads and writes as the first variant, so the two lists must keep the same order.
 */
#include "records/shared_enums.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_ENUM(Environment, "local", "dev", "stg", "prod");
BRV_DEFINE_ENUM(WorkersConfigVersion, "1");
BRV_DEFINE_ENUM(DatabaseType, "managed", "attached");
BRV_DEFINE_ENUM(CapabilityType, "sync", "ai_connector");
BRV_DEFINE_ENUM(MembershipType, "none", "page_guest", "restricted_member", "member", "membership_admin", "owner");
BRV_DEFINE_ENUM(WorkersAvailability, "enabled", "not_eligible", "paused_by_owner", "paused_by_brivel");
BRV_DEFINE_ENUM(CustomBlocksAvailability, "enabled", "not_enabled", "paused_by_brivel");

}  // namespace brv::records
