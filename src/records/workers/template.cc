/*
 * Binds each member of the template catalogue and template-worker records to its camel-case JSON
 * key.
 */
#include "records/workers/template.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(CookbookRecipe,
    field<&Self::id>("id"),
    field<&Self::path>("path"),
    field<&Self::kind>("kind"),
    field<&Self::status>("status"));

BRV_DEFINE_RECORD(CookbookCatalog,
    field<&Self::version>("version"),
    field<&Self::recipes>("recipes"));

BRV_DEFINE_RECORD(TemplateWorkerResult,
    field<&Self::ok>("ok"),
    field<&Self::worker_id>("workerId"));

// The response holds the worker result under the single key result.
BRV_DEFINE_RECORD(TemplateWorkerResponse, field<&Self::result>("result"));

}  // namespace brv::records
