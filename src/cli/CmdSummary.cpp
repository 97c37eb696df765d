// report ranked FILE -o OUT, report tabular FILE -o OUT: the ranked and tabular summaries of a
// project's records.
#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

#include "CmdReport.h"
#include "CostCli.h"
#include "common/Parse.h"
#include "common/TextUtil.h"
#include "reports/RankSum.h"
#include "agronomy/RecSubset.h"
#include "reports/TabSum.h"

namespace {

// Both summary commands use this struct, each through its own instance, so their options never
// share storage.
struct TSummaryArgs {
  std::string path, out, subset, custom;
  std::string columns;
  // Set at registration so that ColumnsGiven can tell an absent --columns (defaults kept) from one
  // given with an empty or bad list, which fails instead.
  CLI::Option* columnsOption = nullptr;  // not given: the default columns
  bool removal = false, currentPrices = false, anySoilLoss = false;
  std::string rankBy = "yield";
  std::string table, rows;  // tabular: data types; empty: the defaults
};

using TColumnName = const char* (*)(int);

// The help of --columns: every column's number and name, and the defaults.
template <size_t N>
std::string ColumnHelp(TColumnName name, const std::bitset<N>& defaults) {
  // Lists columns 1..N-1; bit 0 is never used. For example, N = 4 with bits 1 and 3 set in
  // defaults ends the help with "Default: 1,3".
  std::string list, help = "Columns by number or name, separated by commas:";
  for (int c = 1; c < static_cast<int>(N); ++c) {
    help += "\n  " + std::to_string(c) + " " + name(c);
    if (defaults[c]) list += (list.empty() ? "" : ",") + std::to_string(c);
  }
  return help + "\nDefault: " + list;
}

// "1,4,Field Name" -> the columns; names compared without regard to case.
template <size_t N>
bool ParseColumns(TCliContext& ctx, const std::string& text, TColumnName name, std::bitset<N>& columns) {
  // Clearing first means only the listed columns are kept. The loop runs one step past the end so
  // the last part is flushed: "1, Field Name" yields the parts "1" and "Field Name". A number
  // outside 1..N-1 is not rejected at once; it falls through to the name comparison and fails only
  // if no column has that name. A repeated column simply sets the same bit again.
  columns.reset();
  if (Trim(text).empty()) {
    Fail(ctx, kNoColumnsText);
    return false;
  }
  std::string part;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',') {
      part += text[i];
      continue;
    }
    const std::string item = Trim(part);
    part.clear();
    int32_t number = 0;
    int found = ParseLongInt(item, number) && number >= 1 && number < static_cast<int>(N) ? number : 0;
    for (int c = 1; c < static_cast<int>(N) && found == 0; ++c)
      if (SameText(item, name(c))) found = c;
    if (found == 0) {
      Fail(ctx, "Unknown column \"" + item + "\".");
      return false;
    }
    columns.set(found);
  }
  return true;
}

// The subset is never attached; it serves only for the sixteen type names. The default shown is
// taken from a default-constructed settings record.
std::string TableTypeHelp() {
  TRecordSubset names;
  std::string help = "Data type giving one table per category, by number or name:";
  for (int type = sdCountry; type <= kSubsetTypes; ++type)
    help += "\n  " + std::to_string(type) + " " + names.TypeName(type);
  return help + "\n(1 is the country and 2 the state in a multi-state project)\nDefault: " +
         std::to_string(TTabularSummarySettingsRec().TableType);
}

bool ParseType(TCliContext& ctx, const TRecordSubset& subset, const std::string& text, int& type) {
  // Empty text leaves type unchanged, so the setting keeps its default.
  if (text.empty()) return true;
  // The search starts at sdCountry, so type 1 is accepted here, whereas FindType's default start
  // is sdCounty.
  type = subset.FindType(Typed(text), sdCountry);
  if (type != 0) return true;
  Fail(ctx, "Unknown data type \"" + text + "\".");
  return false;
}

// Opens the project, applies the subset and the cost options to the settings.
bool Prepare(TCliContext& ctx, TProjectSession& session, TRecordSubset& subset, const TSummaryArgs& a,
             TSummarySettingsRec& s) {
  if (!session.Open(ctx, a.path, false)) return false;
  // Attaches even without --subset, so every record category starts ticked for this project.
  // ApplySubsetOption attaches again to the same file before applying the spec.
  subset.Attach(session.file);
  if (!a.subset.empty()) {
    if (!ApplySubsetOption(ctx, subset, session.file, a.subset)) return false;
    s.RecordsMode = 1;
  }
  s.UseCustomCosts = !a.custom.empty();
  s.CustomCostFile = a.custom;
  s.UseRemovalCost = a.removal;
  // Five-year prices are the default and are turned off by --current-prices.
  s.UseFiveYearPrice = !a.currentPrices;
  s.ChargeAnySoilLoss = a.anySoilLoss;
  return true;
}

template <class TDoc, class TSettings>
void WriteReportFile(TCliContext& ctx, TProjectSession& session, const TSummaryArgs& a, const TSettings& s,
                     const TRecordSubset& subset, const char* heading) {
  // The output format follows from the path given to -o, and heading is the text used if writing
  // fails.
  FinishReport(ctx, WriteSummaryFile<TDoc>(a.out, ReportKindForPath(a.out), s, subset, ReportAuthor(), session.file,
                                            session.ref.Mdf),
               heading);
}

bool ColumnsGiven(const TSummaryArgs& a) { return a.columnsOption != nullptr && a.columnsOption->count() > 0; }

void WriteRanked(TCliContext& ctx, const TSummaryArgs& a) {
  TProjectSession session;
  TRecordSubset subset;
  TRankedSummarySettingsRec s;
  if (ColumnsGiven(a) && !ParseColumns(ctx, a.columns, RankedColumnName, s.Columns)) return;
  // Any other text falls back to yield, although --rank-by is already limited to these three
  // values.
  s.RankBy = a.rankBy == "profit" ? rbProfit : a.rankBy == "unit-cost" ? rbUnitCost : rbYield;
  if (!Prepare(ctx, session, subset, a, s)) return;
  WriteReportFile<TRankedSummaryDoc>(ctx, session, a, s, subset, kRankedFailedText);
}

void WriteTabular(TCliContext& ctx, const TSummaryArgs& a) {
  TProjectSession session;
  TRecordSubset subset;
  TTabularSummarySettingsRec s;
  // The column list is parsed before the project is opened, so a bad list fails without touching
  // the file.
  if (ColumnsGiven(a) && !ParseColumns(ctx, a.columns, TabularColumnName, s.Columns)) return;
  if (!Prepare(ctx, session, subset, a, s)) return;
  // The types are parsed only after Prepare. An unknown --table or --rows therefore stops the
  // command after the project has been opened.
  if (!ParseType(ctx, subset, a.table, s.TableType) || !ParseType(ctx, subset, a.rows, s.RowType)) return;
  WriteReportFile<TTabularSummaryDoc>(ctx, session, a, s, subset, kTabularFailedText);
}

// Registers the options shared by the ranked and tabular commands; each caller then adds its own
// --columns and ordering options.
CLI::App* AddSummaryCommand(CLI::App& group, const std::string& name, const std::string& help, TSummaryArgs& a) {
  auto* cmd = AddReportSubcommand(group, name, help, a.out);
  cmd->add_option("FILE", a.path, "Project file")->required();
  cmd->add_option("--subset", a.subset, std::string("Only the records of a subset: ") + kSubsetHelp);
  AddCostOptions(cmd, a.custom, a.removal, a.currentPrices, a.anySoilLoss);
  return cmd;
}

}  // namespace

void AddSummaryReportCommands(CLI::App& group, TCliContext& ctx) {
  auto r = std::make_shared<TSummaryArgs>();
  auto* ranked = AddSummaryCommand(group, "ranked", "Write the ranked summary: one row per field, ranked by yield, "
                                                    "unit cost and profit", *r);
  r->columnsOption = ranked->add_option("--columns", r->columns, ColumnHelp(RankedColumnName, DefaultRankedColumns()));
  ranked->add_option("--rank-by", r->rankBy, "Order of the rows: yield (default), unit-cost or profit")
      ->check(CLI::IsMember({"yield", "unit-cost", "profit"}));
  ranked->callback([&ctx, r] { WriteRanked(ctx, *r); });

  auto t = std::make_shared<TSummaryArgs>();
  auto* tabular = AddSummaryCommand(group, "tabular", "Write the tabular summary: per-field averages in a table "
                                                      "per category of one data type, a row per category of another",
                                    *t);
  // The option pointer is stored so that a --columns given on the command line overrides the
  // default columns.
  t->columnsOption =
      tabular->add_option("--columns", t->columns, ColumnHelp(TabularColumnName, DefaultTabularColumns()));
  tabular->add_option("--table", t->table, TableTypeHelp());
  // Defaults to the RowType of a default-constructed settings record, matching what ParseType
  // leaves when --rows is absent.
  tabular->add_option("--rows", t->rows, "Data type giving one row per category, as for --table. Default: " +
                                             std::to_string(TTabularSummarySettingsRec().RowType));
  tabular->callback([&ctx, t] { WriteTabular(ctx, *t); });
}
