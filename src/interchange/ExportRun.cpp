/*
 * Walks a project's records for export. Each record read is reported to an optional progress
 * callback that can cancel, passed through an optional filter and handed to a visit callback, and
 * the walk stops at the first cancel or failed write. The export walk builds one state table set
 * and nutrient engine for all records and refreshes a shared cost block before each write.
 */
#include "interchange/ExportRun.h"

#include "agronomy/NutrEngine.h"

TCostFigures ExportCostFigures(const TCostSummary& s) {
  TCostFigures c;
  int column = 0;
  // Every figure but FertilizerUsed is copied, so each figure after it moves down one column and
  // the columns stay contiguous.
  for (int i = 0; i < TCostSummary::kCount; ++i)
    if (i != TCostSummary::FertilizerUsed) c.Values[column++] = s[i];
  return c;
}

TExportWalk WalkAcceptedRecords(TMdaFile& project, const TExportOptions& options,
                                const std::function<bool(const TFieldRec&)>& visit, int& accepted) {
  accepted = 0;
  const int total = project.RecordCount();
  TRecordReader in(project);
  while (const TFieldRec* r = in.Next()) {
    if (options.Progress && !options.Progress(in.Number() - 1, total)) return TExportWalk::Canceled;
    TFieldRec rec = *r;
    if (options.Filter && !options.Filter(rec)) continue;
    // accepted counts every record that passes the filter, including one whose write then fails.
    ++accepted;
    if (!visit(rec)) return TExportWalk::WriteFailed;
  }
  if (in.Failed()) return TExportWalk::ReadFailed;
  if (options.Progress) options.Progress(total, total);
  return TExportWalk::Done;
}

TExportWalk WalkExportRecords(TMdaFile& project, TMcnFile& counties, const TMdfFile& definitions,
                              const TExportOptions& options, const TExportWrite& write, int& accepted) {
  TStateTables& tables = *project.StateTables();
  TNutrEngine engine(tables);
  TCostFigures costs;
  // The source points at costs, which visit overwrites just before each write; with ExcludeCosts
  // the pointer is null and no cost summary is computed.
  const TExportSource source{counties, definitions, tables, engine, options.ExcludeCosts ? nullptr : &costs};
  const TCostOptions& o = options.CostOptions;
  const auto visit = [&](const TFieldRec& rec) {
    if (!options.ExcludeCosts)
      costs = ExportCostFigures(project.CostSummary(rec, o.UseRemovalCost, o.ChargeAnySoilLoss, o.UseFiveYearPrice));
    return write(TFieldDataRow{source, rec}, ApplicationRows(rec, definitions));
  };
  return WalkAcceptedRecords(project, options, visit, accepted);
}
