/*
 * Runs the leaves of `brv ravo views`: listing, getting, property and join changes, and detaching
 * a view from its data source. Each run overload signs in through run_view_leaf and hands the
 * arguments to the ViewCalls operator() for that argument type. That operator makes the calls and
 * passes the answer to the view printers. Changes that carry a generation first read it, from the
 * view for properties or from the joins answer for joins, and then send the mutation. On failures
 * whose outcome is unknown, a hint names a command to check the current state.
 */
#include "commands/ravo/views.h"

#include <string>

#include "api/ravo_call.h"
#include "commands/ravo/ravo_confirm.h"
#include "commands/ravo/ravo_session.h"
#include "commands/ravo/view_join_target.h"
#include "commands/ravo/view_printers.h"

namespace brv::commands::ravo {

namespace api = brv::api;
using output::OutputMode;

namespace {

// Third part of every confirm_destructive prompt made here.
constexpr std::string_view kSkipPromptHint = "Use --yes to skip the confirmation prompt.";

bool is_view_relation_arg(shared::ColumnTypeArg type) {
  // Only these two column types take a related collection.
  return type == shared::ColumnTypeArg::Relation || type == shared::ColumnTypeArg::ArrayRelation;
}

bool outcome_unknown(const CliError& error) {
  // True for network errors and for API errors with a status from 500 to 599. An API error without
  // a status, or with e.g. 409, counts as a known outcome and gets no hint.
  return error.is(CliError::Kind::Network) ||
         (error.is(CliError::Kind::Api) && error.status() && *error.status() >= 500 && *error.status() <= 599);
}

std::string joins_list_command(std::string_view view_id) {
  // The command shown after a failed join change, e.g. "brv ravo views joins list v1 --json".
  return "brv ravo views joins list " + std::string(view_id) + " --json";
}

}  // namespace

// run checks these rules before sign-in, and the CreateViewPropertyArgs call checks them again.
Status validate_view_property_args(const CreateViewPropertyArgs& args) {
  const bool relation = is_view_relation_arg(args.column_type);
  if (relation && !args.related_collection_id) {
    return error::usage_error("Relation columns require --related-collection-id.");
  }
  if (!relation && args.related_collection_id) {
    return error::usage_error("--related-collection-id requires --type relation or --type array-relation.");
  }
  return {};
}

CliError add_view_outcome_hint(CliError error, std::string_view command) {
  // Errors with a known outcome pass through unchanged.
  if (!outcome_unknown(error)) return error;
  return std::move(error).with_hint("The outcome is unknown. Run `" + std::string(command) + "` before retrying.");
}

CliError add_detach_retry_hint(CliError error, std::string_view view_id) {
  if (!outcome_unknown(error)) return error;
  // Unlike the other leaves, detach's hint asks for the detach to be run again rather than for the
  // state to be inspected.
  return std::move(error).with_hint("Detach may have stopped partway. Run `brv ravo views detach-data-source " +
                                    std::string(view_id) + " --yes` again to finish.");
}

namespace {

// The calls of the views leaves on one signed-in client.
struct ViewCalls {
  // Both references come from run_view_leaf, whose RavoSession lives through the whole call,
  // because ViewCalls is a temporary inside it.
  Context& ctx;
  const api::ApiClient& client;

  // Reads the whole view only for its generation, which the property mutations send as
  // expected_view_generation.
  Result<std::uint64_t> view_generation(std::string_view view_id) const {
    BRV_TRY(records::ViewGetResponse view, api::ravo_get_view(client, view_id));
    return view.view.generation;
  }

  // Join changes take their generation from the joins answer rather than from the view answer.
  Result<std::uint64_t> joins_generation(std::string_view view_id) const {
    BRV_TRY(records::ViewJoinsResponse joins, api::ravo_get_view_joins(client, view_id));
    return joins.view.generation;
  }

  // When this gives false, the callers return success without sending anything.
  Result<bool> confirm(bool yes, std::string question, std::string_view what) const {
    return confirm_destructive(ctx, yes, {question, what, kSkipPromptHint});
  }

  Status operator()(const ViewListArgs& args) const {
    BRV_TRY(records::ViewListResponse list,
            api::ravo_call<records::ViewListResponse>(client, records::ListViewsOperation{args.table_id},
                                                      api::ravo_context::kListViews));
    const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
    // The empty message goes to standard error only in table mode; JSON and plain print the empty
    // list.
    if (mode == OutputMode::Table && list.views.empty()) {
      (void)ctx.stderr_stream().stream().write("No Ravo views found for this table.\n");
      return {};
    }
    output::StdoutLock out = ctx.lock_stdout();
    return print_view_list(out, list.views, mode);
  }

  Status operator()(const GetView& command) const {
    const ViewArgs& args = command.args;
    BRV_TRY(records::ViewGetResponse view, api::ravo_get_view(client, args.view_id));
    const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
    output::StdoutLock out = ctx.lock_stdout();
    return print_view_definition(out, view, mode);
  }

  Status operator()(const CreateViewPropertyArgs& args) const {
    BRV_TRY_STATUS(validate_view_property_args(args));
    const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
    // The generation is read only after validation succeeds, just before the operation is built.
    BRV_TRY(std::uint64_t generation, view_generation(args.view_id));
    records::AddViewColumnOperation add;
    add.view_id = args.view_id;
    add.expected_view_generation = generation;
    add.name = args.name;
    // The conversion goes through int, so it relies on shared::ColumnTypeArg and
    // records::ColumnType having matching underlying values.
    add.column_type = static_cast<records::ColumnType>(static_cast<int>(args.column_type));
    // After the validation above, only the relation types reach here with a related collection.
    if (args.related_collection_id) add.config = {records::EntityType::Collection, *args.related_collection_id};
    return mutate_property(std::move(add), api::ravo_context::kAddViewColumn, args.view_id, mode, "created");
  }

  Status operator()(const DeleteViewPropertyArgs& args) const {
    // The prompt comes before the generation read, so a declined prompt makes no view call.
    BRV_TRY(bool go_on, confirm(args.yes, "Delete property " + args.property_id + " from view " + args.view_id + "?",
                                "view property deletion"));
    if (!go_on) return {};
    const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
    BRV_TRY(std::uint64_t generation, view_generation(args.view_id));
    return mutate_property(records::RemoveViewColumnOperation{args.view_id, args.property_id, generation},
                           api::ravo_context::kRemoveViewColumn, args.view_id, mode, "deleted");
  }

  Status mutate_property(api::ViewColumnMutation operation, std::string_view context, std::string_view view_id,
                         OutputMode mode, std::string_view label) const {
    Result<records::ViewColumnMutationResponse> changed =
        api::ravo_mutate_view_column(client, std::move(operation), context);
    // On an unknown outcome, the hint names `brv ravo views get <view>` for checking whether the
    // property changed.
    if (!changed) return add_view_outcome_hint(std::move(changed).error(), "brv ravo views get " + std::string(view_id));
    return print_view_property_mutation(ctx, *changed, mode, label);
  }

  Status operator()(const ListViewJoins& command) const {
    const ViewArgs& args = command.args;
    BRV_TRY(records::ViewJoinsResponse joins, api::ravo_get_view_joins(client, args.view_id));
    return print_view_joins(ctx, joins, ctx.output_mode(args.output.json, args.output.plain));
  }
  // nullptr selects creation in put_join; update passes its join ID.
  Status operator()(const CreateViewJoinArgs& args) const { return put_join(args, nullptr); }
  Status operator()(const UpdateViewJoinArgs& args) const { return put_join(args.join, &args.join_id); }
  Status operator()(const DeleteViewJoinArgs& args) const {
    BRV_TRY(bool go_on, confirm(args.yes,
                                "Delete join " + args.join_id + " and its properties from view " + args.view_id + "?",
                                "view join deletion"));
    if (!go_on) return {};
    const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
    BRV_TRY(std::uint64_t generation, joins_generation(args.view_id));
    return mutate_join(records::RemoveViewJoinOperation{args.view_id, args.join_id, generation},
                       api::ravo_context::kRemoveViewJoin, args.view_id, mode, "deleted");
  }

  // Create, or with `join_id` update: the whole join is sent anew.
  Status put_join(const CreateViewJoinArgs& args, const std::string* join_id) const {
    // The local check comes first, so bad projected IDs fail before the join target is looked up.
    BRV_TRY(std::vector<std::string> projected, check_projected_property_ids(args.selected_property_ids));
    const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
    BRV_TRY(JoinTarget target, resolve_view_join_target(ctx, client, args.target_id, args.brivel_version));
    // The joins generation is read after the target look-up, just before the operation is built.
    BRV_TRY(std::uint64_t generation, joins_generation(args.view_id));
    records::JoinSourceSpec source = join_source_spec(target, args.right_key, std::move(projected));
    // An update sends the whole join again under the existing join ID.
    if (join_id) {
      return mutate_join(
          records::UpdateViewJoinOperation{args.view_id, *join_id, args.left_key, generation, std::move(source)},
          api::ravo_context::kUpdateViewJoin, args.view_id, mode, "updated");
    }
    return mutate_join(records::AddViewJoinOperation{args.view_id, args.left_key, generation, std::move(source)},
                       api::ravo_context::kAddViewJoin, args.view_id, mode, "created");
  }

  Status mutate_join(api::ViewJoinMutation operation, std::string_view context, std::string_view view_id,
                     OutputMode mode, std::string_view label) const {
    Result<records::ViewJoinMutationResponse> changed =
        api::ravo_mutate_view_join(client, std::move(operation), context);
    // On an unknown outcome, the hint names the joins list command for this view.
    if (!changed) return add_view_outcome_hint(std::move(changed).error(), joins_list_command(view_id));
    return print_view_join_mutation(ctx, *changed, mode, label);
  }

  Status operator()(const DetachViewDataSourceArgs& args) const {
    BRV_TRY(bool go_on, confirm(args.yes,
                                "Stop view " + args.view_id +
                                    " from syncing into its Brivel database? Its pages stay and become editable.",
                                "detaching a view"));
    if (!go_on) return {};
    const OutputMode mode = ctx.output_mode(args.output.json, args.output.plain);
    // Detach sends no generation, so it needs no prior read.
    Result<records::ViewDataSourceDetachResponse> detached = api::ravo_call<records::ViewDataSourceDetachResponse>(
        client, records::DetachViewDataSourceOperation{args.view_id}, api::ravo_context::kDetachViewDataSource);
    if (!detached) return add_detach_retry_hint(std::move(detached).error(), args.view_id);
    return print_view_detach_result(ctx, *detached, mode);
  }
};

// Sign-in, then the leaf's calls.
template <typename Args>
Status run_view_leaf(Context& ctx, const Args& args) {
  // A sign-in failure ends the leaf before any view call.
  BRV_TRY(RavoSession session, open_ravo_session(ctx));
  return ViewCalls{ctx, session.client}(args);
}

}  // namespace

Status run(Context& ctx, const ViewListArgs& args) { return run_view_leaf(ctx, args); }
Status run(Context& ctx, const GetView& command) { return run_view_leaf(ctx, command); }
Status run(Context& ctx, const CreateViewPropertyArgs& args) {
  // Usage errors about the related collection are reported before any sign-in.
  BRV_TRY_STATUS(validate_view_property_args(args));
  return run_view_leaf(ctx, args);
}
Status run(Context& ctx, const DeleteViewPropertyArgs& args) { return run_view_leaf(ctx, args); }
Status run(Context& ctx, const ListViewJoins& command) { return run_view_leaf(ctx, command); }
Status run(Context& ctx, const CreateViewJoinArgs& args) { return run_view_leaf(ctx, args); }
Status run(Context& ctx, const UpdateViewJoinArgs& args) { return run_view_leaf(ctx, args); }
Status run(Context& ctx, const DeleteViewJoinArgs& args) { return run_view_leaf(ctx, args); }
Status run(Context& ctx, const DetachViewDataSourceArgs& args) { return run_view_leaf(ctx, args); }

}  // namespace brv::commands::ravo
