#include "records/capabilities/capability.h"

#include "records/field_table.h"

namespace brv::records {

// Every member that may be absent may also be left off the end of the array
// form, except `disabled` of CapabilityWithDisabled.

BRV_DEFINE_RECORD(CapabilityState,
    field<&Self::unique_webhook_ids>("uniqueWebhookIds", Read::Default),
    field<&Self::definition_id>("definitionId", Read::Default, Write::OmitWhenAbsent));

// The written form leaves `disabled` out, and the schema and connections
// when absent.
BRV_DEFINE_RECORD(WorkflowCapabilitySummary,
    field<&Self::disabled>("disabled", Read::Default, Write::Skip),
    field<&Self::name>("name"),
    field<&Self::description>("description"),
    field<&Self::trigger_types>("triggerTypes"),
    field<&Self::manual_input_schema>("manualInputSchema", Read::Default, Write::OmitWhenAbsent),
    field<&Self::connections>("connections", Read::Default, Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(Capability,
    field<&Self::tag>("_tag"),
    field<&Self::key>("key"),
    field<&Self::state>("state", Read::Default),
    field<&Self::workflow_data>("workflowData", Read::Default, Write::OmitWhenAbsent),
    field<&Self::webhook_urls>("webhookUrls", Read::Default, Write::OmitWhenEmpty),
    field<&Self::config>("config", Read::Default, Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(CapabilityWithDisabled,
    field<&Self::tag>("_tag"),
    field<&Self::key>("key"),
    field<&Self::disabled>("disabled"));

BRV_DEFINE_RECORD(ListCapabilitiesResponse,
    field<&Self::capabilities>("capabilities"),
    field<&Self::webhook_base_url>("webhookBaseUrl", Read::Default));

BRV_DEFINE_RECORD(FetchAndSaveCapabilitiesResponse,
    field<&Self::capabilities>("capabilities"),
    field<&Self::webhook_base_url>("webhookBaseUrl", Read::Default));

BRV_DEFINE_RECORD(UpdateCapabilityDisabledResponse, field<&Self::capability>("capability"));

BRV_DEFINE_RECORD(UpdateWebhookSyncVerificationEnabledResponse, field<&Self::capability>("capability"));

}  // namespace brv::records
