#include "records/tagged_responses.h"

#include "records/field_table.h"

namespace brv::records {

// The tag entries come first so that a written variant starts with its tag;
// the reader takes the tag out before it reads a variant's members.
BRV_DEFINE_RECORD_WITH(LoginRedeemPending, record_options().named("LoginRedeemResponse::Pending").as_variant(),
    tag("status", "pending"));
BRV_DEFINE_RECORD_WITH(LoginRedeemConfirmed, record_options().named("LoginRedeemResponse::Confirmed").as_variant(),
    tag("status", "confirmed"),
    field<&Self::token>("token"),
    field<&Self::space_id>("spaceId"),
    field<&Self::space_name>("spaceName"));
BRV_DEFINE_RECORD_WITH(LoginRedeemExpired, record_options().named("LoginRedeemResponse::Expired").as_variant(),
    tag("status", "expired"));
BRV_DEFINE_TAGGED(LoginRedeemResponse, "LoginRedeemResponse", "status",
    {"pending", &detail::record_of<LoginRedeemPending>},
    {"confirmed", &detail::record_of<LoginRedeemConfirmed>},
    {"expired", &detail::record_of<LoginRedeemExpired>});

BRV_DEFINE_RECORD_WITH(ViewDataSourceDetached,
    record_options().named("ViewDataSourceDetachResponse::Detached").as_variant(),
    tag("status", "detached"),
    field<&Self::view_id>("viewId"),
    field<&Self::sync_id>("syncId"),
    field<&Self::collection_id>("collectionId"));
BRV_DEFINE_RECORD_WITH(ViewDataSourceAlreadyDetached,
    record_options().named("ViewDataSourceDetachResponse::AlreadyDetached").as_variant(),
    tag("status", "alreadyDetached"),
    field<&Self::view_id>("viewId"));
BRV_DEFINE_TAGGED(ViewDataSourceDetachResponse, "ViewDataSourceDetachResponse", "status",
    {"detached", &detail::record_of<ViewDataSourceDetached>},
    {"alreadyDetached", &detail::record_of<ViewDataSourceAlreadyDetached>});

BRV_DEFINE_RECORD_WITH(SavedJoinSourceRavo, record_options().named("SavedJoinSource::Ravo").as_variant(),
    tag("type", "ravo"),
    field<&Self::table_id>("tableId"),
    field<&Self::right_column_id>("rightColumnId"));
BRV_DEFINE_RECORD_WITH(SavedJoinSourceCollection,
    record_options().named("SavedJoinSource::Collection").as_variant(),
    tag("type", "collection"),
    field<&Self::collection_id>("collectionId"),
    field<&Self::right_property_id>("rightPropertyId"));
BRV_DEFINE_TAGGED(SavedJoinSource, "SavedJoinSource", "type",
    {"ravo", &detail::record_of<SavedJoinSourceRavo>},
    {"collection", &detail::record_of<SavedJoinSourceCollection>});

}  // namespace brv::records
