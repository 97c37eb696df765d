// report worksheet FILE -o OUT: the production cost worksheet and the nutrient management page of
// the selected records, with the worksheet dialog's choices as options.
#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>
#include <sstream>

#include "CmdReport.h"
#include "CostCli.h"
#include "ProjectCli.h"
#include "agronomy/RecSubset.h"
#include "reports/WrkDoc.h"

namespace {

// Parsed values of the command line. The defaults here are what WriteWorksheet sees for options
// that are not given. The negative flags (noCosts, noNutrients, currentPrices, unboxed) are
// inverted when they are copied into the settings.
struct TWorksheetArgs {
  std::string path, out;
  std::string records = "all";
  std::string subset;
  std::string custom;
  bool removal = false, currentPrices = false, anySoilLoss = false;
  bool noCosts = false, noNutrients = false, unboxed = false;
  int fontSize = 10;
  std::string show;
};

// Position k of this list pairs with flags[k] in ApplyShow, and the count 7 there must match this
// list's length.
const char* const kShowWords[] = {"id", "name", "operation", "notes", "soil-tests", "input-costs", "notes-explained"};

// Ticks exactly the data named in a comma list; false with a message for an unknown word.
bool ApplyShow(TCliContext& ctx, const std::string& list, TWorksheetSettingsRec& s) {
  // Same order as kShowWords, so a matched index selects the right setting.
  bool* const flags[] = {&s.ShowFieldId,   &s.ShowFieldName,  &s.ShowOperationName,   &s.ShowFieldNotes,
                         &s.ShowSoilTests, &s.ShowInputCosts, &s.ShowExplanatoryNotes};
  // Every flag is cleared first, so the list names exactly what is shown: "--show id" shows the
  // field id and nothing else.
  for (bool* flag : flags) *flag = false;
  std::stringstream words(list);
  std::string word;
  // Items are compared exactly, with no trimming or case folding. "id, name" fails on " name", and
  // so does ",id" on its empty first item. A trailing comma gives no extra item, and a repeated
  // word just sets the same flag again.
  while (std::getline(words, word, ',')) {
    int k = 0;
    while (k < 7 && word != kShowWords[k]) ++k;
    // k reaches 7 only when no word matched.
    if (k == 7) {
      Fail(ctx, "Unknown --show item \"" + Typed(word) + "\".");
      return false;
    }
    *flags[k] = true;
  }
  return true;
}

// The record mode and range entry of --records: all, N, N-M or ids:A-B.
void ApplyRecords(const std::string& records, TWorksheetSettingsRec& s, std::string& rangeEntry) {
  // "ids:3-9" becomes id-range mode with entry "3-9". Any other text, a bare number included, is
  // passed on unchecked as a record range. For "all" the entry stays empty.
  if (records == "all") {
    s.RecordsMode = rmAll;
  } else if (records.rfind("ids:", 0) == 0) {
    s.RecordsMode = rmIdRange;
    rangeEntry = records.substr(4);
  } else {
    s.RecordsMode = rmRecordRange;
    rangeEntry = records;
  }
}

// Every option is checked before the project is opened, so a bad option fails without touching the
// file.
void WriteWorksheet(TCliContext& ctx, const TWorksheetArgs& a) {
  TWorksheetSettingsRec s;
  std::string rangeEntry;
  ApplyRecords(a.records, s, rangeEntry);
  // --subset overrides the record mode. The two options exclude each other, so records still holds
  // its default here.
  if (!a.subset.empty()) s.RecordsMode = rmSubset;
  s.IncludeCostWorksheet = !a.noCosts;
  s.IncludeNutrientPage = !a.noNutrients;
  s.UseCustomCosts = !a.custom.empty();
  s.CustomCostFile = a.custom;
  s.UseRemovalCost = a.removal;
  s.UseFiveYearPrice = !a.currentPrices;
  s.ChargeAnySoilLoss = a.anySoilLoss;
  s.Boxed = !a.unboxed;
  // The IsMember check has already limited the size to 8 through 12, so the narrowing cast cannot
  // overflow.
  s.FontSize = static_cast<int16_t>(a.fontSize);
  // Without --show, the settings keep their own show flags.
  if (!a.show.empty() && !ApplyShow(ctx, a.show, s)) return;
  // An empty result means the settings and range entry passed.
  const std::string problem = CheckWorksheetSettings(s, rangeEntry);
  if (!problem.empty()) return Fail(ctx, problem);
  s.OutputKind = ReportKindForPath(a.out);
  s.OutputFileName = a.out;
  s.SaveToFile = true;

  TProjectSession session;
  if (!session.Open(ctx, a.path, false)) return;
  TRecordSubset subset;
  // The subset is only filled in subset mode. Otherwise it stays empty, though its address is
  // still passed in the run.
  if (s.RecordsMode == rmSubset && !ApplySubsetOption(ctx, subset, session.file, a.subset)) return;
  TWorksheetRun run{session.file, session.ref.Mdf, nullptr, &subset, nullptr};
  FinishReport(ctx, RunWorksheetReport(s, ReportAuthor(), run, nullptr));
}

}  // namespace

// The arguments live on the heap and the callback holds a copy of the shared pointer. This keeps
// the storage that the options write into alive after this function returns. ctx is captured by
// reference and must outlive the app.
void AddWorksheetReportCommand(CLI::App& group, TCliContext& ctx) {
  auto a = std::make_shared<TWorksheetArgs>();
  auto* cmd = AddReportSubcommand(group, "worksheet",
                                  "Write the production cost worksheet and nutrient management page of records", a->out);
  cmd->add_option("FILE", a->path, "Project file")->required();
  auto* records = cmd->add_option("--records", a->records,
                                  "all (default), a record number N, numbers N-M, or field IDs ids:A-B");
  // Giving both --subset and --records is a parse error.
  cmd->add_option("--subset", a->subset, kSubsetHelp)->excludes(records);
  AddCostOptions(cmd, a->custom, a->removal, a->currentPrices, a->anySoilLoss);
  cmd->add_flag("--no-costs", a->noCosts, "Leave out the production cost worksheet");
  cmd->add_flag("--no-nutrients", a->noNutrients, "Leave out the nutrient management page");
  cmd->add_flag("--unboxed", a->unboxed, "No boxes around sections");
  cmd->add_option("--font-size", a->fontSize, "Font size in points: 8, 9, 10 (default), 11 or 12")
      ->check(CLI::IsMember({8, 9, 10, 11, 12}));
  cmd->add_option("--show", a->show,
                  "Data to include, comma separated (default id,name,operation,input-costs,notes-explained): "
                  "id, name, operation, notes, soil-tests, input-costs, notes-explained");
  // Runs only after parsing has succeeded and every check has passed.
  cmd->callback([&ctx, a] { WriteWorksheet(ctx, *a); });
}
