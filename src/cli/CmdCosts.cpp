// Record subsets and cost summaries: subset, costs summary.
#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

#include "CostCli.h"
#include "ProjectCli.h"
#include "common/Format.h"
#include "reference/MccFile.h"
#include "agronomy/RecSubset.h"

// Prepares the cost tables for a cost report. Without a custom file it calls ResetCosts on the
// session's reference Mdf; otherwise it loads the custom file into that same Mdf. A load failure
// is reported through ctx and returns false, so the caller stops before computing anything.
bool LoadCostsForReport(TCliContext& ctx, TProjectSession& session, const std::string& customFile) {
  if (customFile.empty()) {
    session.ref.Mdf.ResetCosts();
    return true;
  }
  TMccFile costs;
  if (costs.LoadCosts(Typed(customFile), session.ref.Mdf)) return true;
  ReportFileError(ctx, costs);
  return false;
}

// Attach comes before ApplySpec: it fixes the project's state and ticks every item. The spec's
// item numbers and names are then matched against the categories of that attached project.
bool ApplySubsetOption(TCliContext& ctx, TRecordSubset& subset, const TMdaFile& file, const std::string& spec) {
  subset.Attach(file);
  std::string error;
  if (subset.ApplySpec(Typed(spec), error)) return true;
  Fail(ctx, error);
  return false;
}

namespace {

// Asks only for membership: row type 0 and column type 0 mean no table placement is required.
// Record numbers come from the reader, so they are the file's own numbering.
void PrintSubset(TCliContext& ctx, const std::string& path, const std::string& spec) {
  TProjectSession session;
  TRecordSubset subset;
  if (!session.Open(ctx, path, false) || !ApplySubsetOption(ctx, subset, session.file, spec)) return;
  TRecordReader reader(session.file);
  // Next returns null both at the end and on a read error. Numbers printed before an error stay in
  // the output, and Failed tells the two cases apart afterwards.
  while (const TFieldRec* rec = reader.Next())
    if (subset.Contains(*rec, 0, true, 0)) ctx.out << reader.Number() << '\n';
  if (reader.Failed()) ReportFileError(ctx, session.file);
}

struct TSummaryArgs {
  std::string path;
  int64_t number = 0;
  TCostArgs costs;
};

void PrintCostSummary(TCliContext& ctx, const TSummaryArgs& a) {
  TProjectSession session;
  TFieldRec rec{};
  // Each step returns at its first failure. The costs are loaded only once record N has been read.
  if (!session.Open(ctx, a.path, false) || !session.Read(ctx, a.number, rec)) return;
  if (!LoadCostsForReport(ctx, session, a.costs.custom)) return;
  const TCostOptions o = a.costs.Options();
  const TCostSummary summary = session.file.CostSummary(rec, o.UseRemovalCost, o.ChargeAnySoilLoss, o.UseFiveYearPrice);
  // The summary is indexed 0..kCount-1, and each figure is printed with its name and two decimals.
  for (int i = 0; i < TCostSummary::kCount; ++i)
    ctx.out << TCostSummary::Name(i) << '=' << FormatReal(summary[i], 2) << '\n';
}

}  // namespace

void AddCostCommands(CLI::App& app, TCliContext& ctx) {
  // The shared_ptr keeps the option targets alive inside the callback after this function returns.
  // ctx is captured by reference, so it must outlive the parsed app.
  auto subsetArgs = std::make_shared<std::pair<std::string, std::string>>();
  auto* subset = app.add_subcommand("subset", "Print the numbers of the records that pass a subset, one per line");
  subset->add_option("FILE", subsetArgs->first, "Project file")->required();
  subset->add_option("--subset", subsetArgs->second, kSubsetHelp)->required();
  subset->callback([&ctx, subsetArgs] { PrintSubset(ctx, subsetArgs->first, subsetArgs->second); });

  auto a = std::make_shared<TSummaryArgs>();
  // The "costs" subcommand must already be registered, because CLI11's get_subcommand throws when
  // the name is not found.
  auto* summary = app.get_subcommand("costs")->add_subcommand(
      "summary", "Print the eighteen cost and income figures of record N as Name=value lines");
  summary->add_option("FILE", a->path, "Project file")->required();
  summary->add_option("N", a->number, "Record number, from 1")->required();
  AddCostOptions(summary, a->costs);
  summary->callback([&ctx, a] { PrintCostSummary(ctx, *a); });
}

// An overload that binds each cost option to its own variable. A flag that is not given leaves its
// variable as it was.
void AddCostOptions(CLI::App* cmd, std::string& custom, bool& removal, bool& currentPrices, bool& anySoilLoss) {
  cmd->add_option("--custom", custom, "Price the inputs with a custom cost file (.mcc)");
  cmd->add_flag("--removal", removal, "Value fertilizer by N applied plus P and K removal");
  cmd->add_flag("--current-prices", currentPrices, "Value the crops at current instead of five-year prices");
  cmd->add_flag("--any-soil-loss", anySoilLoss, "Charge all soil loss, not only the loss above T");
}
