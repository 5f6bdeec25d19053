/*
 * Binds the login and workspace-status records to their camelCase keys. LoginRedeemRequest is the
 * one record sent; the other two are read from answers.
 */
#include "records/apps/sign_in.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(LoginInitResponse,
    field<&Self::session_id>("sessionId"),
    field<&Self::verification_code>("verificationCode"),
    field<&Self::browser_url>("browserUrl"));

BRV_DEFINE_RECORD(LoginRedeemRequest,
    field<&Self::session_id>("sessionId"));

BRV_DEFINE_RECORD(WorkspaceStatusResponse,
    field<&Self::status>("status"));

}  // namespace brv::records
