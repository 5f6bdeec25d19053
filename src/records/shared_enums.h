#pragma once

// Enumerations shared by the worker, workspace and project records. Each is
// read and written by its name, exactly as listed.

#include "records/record_fwd.h"

namespace brv::records {

enum class Environment { Local, Dev, Stg, Prod };
BRV_DECLARE_ENUM(Environment);

// The one accepted `version` of a project file.
enum class WorkersConfigVersion { V1 };
BRV_DECLARE_ENUM(WorkersConfigVersion);

enum class DatabaseType { Managed, Attached };
BRV_DECLARE_ENUM(DatabaseType);

enum class CapabilityType { Sync, AiConnector };
BRV_DECLARE_ENUM(CapabilityType);

enum class MembershipType { None, PageGuest, RestrictedMember, Member, MembershipAdmin, Owner };
BRV_DECLARE_ENUM(MembershipType);

enum class WorkersAvailability { Enabled, NotEligible, PausedByOwner, PausedByBrivel };
BRV_DECLARE_ENUM(WorkersAvailability);

enum class CustomBlocksAvailability { Enabled, NotEnabled, PausedByBrivel };
BRV_DECLARE_ENUM(CustomBlocksAvailability);

}  // namespace brv::records
