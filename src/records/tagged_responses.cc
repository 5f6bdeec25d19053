/*
 * Defines the wire tables of three tagged unions. Each variant record opens with a fixed tag
 * entry, and BRV_DEFINE_TAGGED maps each tag text to a variant name and that variant's record
 * table. The tag member and texts given to a variant's tag() must be the same as in its union's
 * entry, or reading and writing would disagree.
 */
#include "records/tagged_responses.h"

#include "records/field_table.h"

namespace brv::records {

// The tag entries come first so that a written variant starts with its tag;
// the reader takes the tag out before it reads a variant's members.
BRV_DEFINE_RECORD(LoginRedeemPending,
    tag("status", "pending"));
// The token is marked secret, so a trace replaces its value wherever a "token" member appears in a
// body.
BRV_DEFINE_RECORD(LoginRedeemConfirmed,
    tag("status", "confirmed"),
    field<&Self::token>("token", secret()),
    field<&Self::space_id>("spaceId"),
    field<&Self::space_name>("spaceName"));
// Pending and expired carry only their tag, so either is written as just {"status":...}.
BRV_DEFINE_RECORD(LoginRedeemExpired,
    tag("status", "expired"));
BRV_DEFINE_TAGGED(LoginRedeemResponse, "LoginRedeemResponse", "status",
    {"pending", "Pending", &detail::record_of<LoginRedeemPending>},
    {"confirmed", "Confirmed", &detail::record_of<LoginRedeemConfirmed>},
    {"expired", "Expired", &detail::record_of<LoginRedeemExpired>});

BRV_DEFINE_RECORD(ViewDataSourceDetached,
    tag("status", "detached"),
    field<&Self::view_id>("viewId"),
    field<&Self::sync_id>("syncId"),
    field<&Self::collection_id>("collectionId"));
// The tag texts are compared as written, so "alreadyDetached" must keep its camelCase exactly.
BRV_DEFINE_RECORD(ViewDataSourceAlreadyDetached,
    tag("status", "alreadyDetached"),
    field<&Self::view_id>("viewId"));
BRV_DEFINE_TAGGED(ViewDataSourceDetachResponse, "ViewDataSourceDetachResponse", "status",
    {"detached", "Detached", &detail::record_of<ViewDataSourceDetached>},
    {"alreadyDetached", "AlreadyDetached", &detail::record_of<ViewDataSourceAlreadyDetached>});

// Joins name their variant under "type" instead of "status", and the union below must name the
// same member.
BRV_DEFINE_RECORD(SavedJoinSourceRavo,
    tag("type", "ravo"),
    field<&Self::table_id>("tableId"),
    field<&Self::right_column_id>("rightColumnId"));
BRV_DEFINE_RECORD(SavedJoinSourceCollection,
    tag("type", "collection"),
    field<&Self::collection_id>("collectionId"),
    field<&Self::right_property_id>("rightPropertyId"));
BRV_DEFINE_TAGGED(SavedJoinSource, "SavedJoinSource", "type",
    {"ravo", "Ravo", &detail::record_of<SavedJoinSourceRavo>},
    {"collection", "Collection", &detail::record_of<SavedJoinSourceCollection>});

}  // namespace brv::records
