/*
 * Defines the fixed column layouts of the field-data and application-data exports. Each column has
 * a name, a DBF type letter, a width, decimals, flags and a function that reads its value from a
 * row. The value functions return a number, a text or a blank. DbfValueText then turns that value
 * into the fixed-width text of its column. ApplicationRows flattens a record's input tables into
 * the rows the application export walks. Both column lists are built once, on first use, in
 * function-local statics. Field columns find record field descriptors by name when the columns are
 * built, not for each row.
 */
#include "interchange/ExportCols.h"

#include <cmath>
#include <cstdio>

#include "common/Format.h"
#include "reference/McnFile.h"
#include "reference/MdfFile.h"
#include "agronomy/NutrEngine.h"
#include "store/FieldRules.h"
#include "store/StateTables.h"
#include "vocab/CodeLists.h"
#include "vocab/CropVocab.h"
#include "vocab/UnitVocab.h"

namespace {

using TF = TExportColumn<TFieldDataRow>;
using TFn = std::function<TExportValue(const TFieldDataRow&)>;
using TColumns = std::vector<TF>;

TExportValue Num(double v) { return TExportValue::OfNumber(v); }
TExportValue Txt(std::string s) { return TExportValue::OfText(std::move(s)); }
// A blank value becomes all spaces in DbfValueText. It is how a column tells "no value" apart from
// a real 0.
TExportValue NoValue() {
  TExportValue x;
  x.Blank = true;
  return x;
}
// Used for values that have a presence flag, so 0 is still printed when the flag is set.
TExportValue NumIf(bool present, double v) { return present ? Num(v) : NoValue(); }

// A record field; index is the table row (0-based) of a table column.
TFn Field(const std::string& name, int index = 0) {
  // Looked up once when the columns are built, and used without a null check, so name must be a
  // known record field.
  const TFieldDesc* d = RecordField(name);
  return [d, index](const TFieldDataRow& r) {
    return d->kind == TFieldKind::Str ? Txt(GetFieldText(&r.Rec, *d, index)) : Num(FieldNumber(r.Rec, *d, index));
  };
}
// A short name of a code list for a record field.
TFn CodeName(TCodeList list, const char* name, int index = 0, bool longName = false) {
  // The field is read as a number, truncated to int, and mapped to its short name, or to its long
  // name when longName is set.
  const TFieldDesc* d = RecordField(name);
  return [=](const TFieldDataRow& r) {
    const int code = static_cast<int>(FieldNumber(r.Rec, *d, index));
    return Txt(longName ? CodeLongName(list, code) : CodeShortName(list, code));
  };
}

TF C(std::string name, int width, TFn f) { return {std::move(name), 'C', width, 0, 0, std::move(f)}; }
TF N(std::string name, int width, int decimals, unsigned flags, TFn f) {
  return {std::move(name), 'N', width, decimals, flags, std::move(f)};
}
// Dates are always eight characters wide, the YYYYMMDD text that DbfValueText writes.
TF D(std::string name, TFn f) { return {std::move(name), 'D', 8, 0, 0, std::move(f)}; }

void AddSoilTests(TColumns& c) {
  // Parallel with fields: entry i of names is the column for entry i of fields, 13 entries each.
  const char* names[] = {"P", "P_UNITS", "P_TEST", "K", "K_UNITS", "MG", "MG_UNITS", "CA", "CA_UNITS", "NA",
                         "NA_UNITS", "AL", "AL_UNITS"};
  const char* fields[] = {"P", "P_Units", "P_Test", "K", "K_Units", "Mg", "Mg_Units", "Ca", "Ca_Units", "Na",
                          "Na_Units", "Al", "Al_Units"};
  for (int i = 0; i < 13; ++i) {
    const std::string name = names[i];
    // P_TEST is a whole-number code column. Each *_UNITS column shows the unit's short name in
    // four characters.
    if (name == "P_TEST") c.push_back(N(name, 3, 0, xcBlankZero, Field(fields[i])));
    else if (name.ends_with("_UNITS")) c.push_back(C(name, 4, CodeName(TCodeList::SoilTestUnits, fields[i])));
    // Wide enough for the largest value each test accepts (Ca 14999.0, the others 9999.0 or less).
    else c.push_back(N(name, name == "CA" ? 7 : 6, 1, xcBlankZero, Field(fields[i])));
  }
}

void AddSlots(TColumns& c) {
  struct TSlotNames {
    const char* Prefix;
    const char* Yield;
    const char* PctLeg;
    int Flag;
  };
  // Indexed by the slot number itself, so csPrev through csNext must be 0 through 3. Yield and
  // legume names are spelled out because the prefix pattern gives 11 characters, one more than the
  // ten a dBase field name allows.
  const TSlotNames slots[4] = {{"PREV_", "PREV_YIELD", "PREV_PCTLG", rfPrevPctLeg},
                               {"COV_", "COV_GOAL", "COV_PCTLEG", rfCovPctLeg},
                               {"CUR_", "CUR_GOAL", "CUR_PCTLEG", rfCurPctLeg},
                               {"NEXT_", "NEXT_GOAL", "NEXT_PCTLG", rfNextPctLeg}};
  for (int slot = csPrev; slot <= csNext; ++slot) {
    const TSlotNames& s = slots[slot];
    const std::string p = s.Prefix;
    c.push_back(C(p + "CROP", 1, [slot](const TFieldDataRow& r) {
      const char letter = CropLetter(SlotCrop(r.Rec, slot));
      // A crop with no letter gives an empty cell instead of a NUL character.
      return Txt(letter ? std::string(1, letter) : std::string());
    }));
    c.push_back(N(p + "CODE", 4, 0, xcBlankZero, [slot](const TFieldDataRow& r) { return Num(SlotCode(r.Rec, slot)); }));
    c.push_back(C(p + "TILL", 2, [slot](const TFieldDataRow& r) {
      return Txt(CodeShortName(TCodeList::Tillage, SlotTill(r.Rec, slot)));
    }));
    c.push_back(N(s.Yield, 6, 1, xcBlankZero, [slot](const TFieldDataRow& r) { return Num(SlotYield(r.Rec, slot)); }));
    c.push_back(C(p + "UNITS", 10, [slot](const TFieldDataRow& r) {
      return Txt(r.Source.Tables.YieldUnitText(slot, r.Rec));
    }));
    c.push_back(N(s.PctLeg, 3, 0, 0, [slot, flag = s.Flag](const TFieldDataRow& r) {
      // The percent legume is blank unless the slot's flag is set.
      return NumIf(r.Rec.HasFlag(flag), SlotPctLeg(r.Rec, slot));
    }));
  }
}

void AddRecommendations(TColumns& c) {
  const char* defaults[] = {"DEF_NREC", "DEF_PREC", "DEF_KREC"};
  const int columns[] = {rcN, rcP2O5, rcK2O};
  for (int i = 0; i < 3; ++i)
    c.push_back(N(defaults[i], 3, 0, 0, [column = columns[i]](const TFieldDataRow& r) {
      double value = 0;
      // The engine's default recommendation, rounded to a whole number. It is blank when
      // DefaultRec reports failure.
      const bool ok = r.Source.Engine.DefaultRec(column, r.Rec, value);
      return NumIf(ok, std::round(value));
    }));
  const char* custom[] = {"CUST_NREC", "CUST_PREC", "CUST_KREC"};
  const char* fields[] = {"Cust_NRec", "Cust_PRec", "Cust_KRec"};
  const int flags[] = {rfCustN, rfCustP, rfCustK};
  for (int i = 0; i < 3; ++i)
    c.push_back(N(custom[i], 3, 0, 0, [flag = flags[i], f = Field(fields[i])](const TFieldDataRow& r) {
      // A custom recommendation appears only when its flag is set, so an unset one is blank, not
      // 0.
      return r.Rec.HasFlag(flag) ? f(r) : NoValue();
    }));
}

void AddPlanting(TColumns& c) {
  c.push_back(D("PLANT_DATE", Field("Plant_Date")));
  c.push_back(C("PLANTER", 30, Field("Planter")));
  c.push_back(N("ROW_WIDTH", 4, 1, xcBlankZero, Field("Row_Width")));
  c.push_back(C("ATTCHMENTS", 8, [](const TFieldDataRow& r) {
    std::string letters;
    // Bit n-1 of Attchments fills position n. With only bits 0 and 2 set, positions 1 and 3 hold
    // the code list's short names and the other six positions are spaces.
    for (int bit = 1; bit <= 8; ++bit)
      letters += (r.Rec.Attchments & (1u << (bit - 1))) ? CodeShortName(TCodeList::PlanterAttachments, bit) : " ";
    return Txt(letters);
  }));
  c.push_back(C("HYBRID_VAR", 30, Field("Hybrid_Var")));
  c.push_back(N("MATURITY", 3, 0, xcBlankZero, Field("Maturity")));
  for (int i = 0; i < kBiotechSlots; ++i)
    c.push_back(C("BIOTECH_" + std::to_string(i + 1), 30, [i](const TFieldDataRow& r) {
      // Code 0 means an empty biotech slot.
      return Txt(r.Rec.Biotech[i] == 0 ? std::string() : r.Source.Definitions.InputName(r.Rec.Biotech[i]));
    }));
  // Seeded crops are planted by the tens of thousands of seeds per acre.
  c.push_back(N("CUR_PLRATE", 9, 2, xcBlankZero, Field("Cur_PlRate")));
  // The unit depends on both the crop and the rate.
  c.push_back(C("CUR_PLUNIT", 3, [](const TFieldDataRow& r) { return Txt(PlantingRateShort(r.Rec.Cur_Crop, r.Rec.Cur_PlRate)); }));
  c.push_back(N("SEED_COUNT", 5, 0, xcBlankZero, Field("Seed_Count")));
  c.push_back(N("COV_PLRATE", 9, 2, xcBlankZero, Field("Cov_PlRate")));
  c.push_back(C("COV_PLUNIT", 3, [](const TFieldDataRow& r) { return Txt(PlantingRateShort(r.Rec.Cov_Crop, r.Rec.Cov_PlRate)); }));
  // Blank unless the irrigation-N flag is set.
  c.push_back(N("IRRIG_N", 2, 0, 0, [](const TFieldDataRow& r) { return NumIf(r.Rec.HasFlag(rfIrrigN), r.Rec.Irrig_N); }));
}

void AddSoils(TColumns& c) {
  // One group of ten columns for each soil row, numbered from 1: row index 0 gives SOILSYM_1 and
  // so on.
  for (int k = 0; k < kSoilRows; ++k) {
    const std::string n = std::to_string(k + 1);
    c.push_back(C("SOILSYM_" + n, 6, Field("Soil_Sym", k)));
    c.push_back(N("SLOPE_" + n, 4, 1, xcBlankNegative, Field("Soil_Slope", k)));
    c.push_back(C("SOILNAME_" + n, 20, Field("Soil_Name", k)));
    c.push_back(N("FIELDPCT_" + n, 3, 0, xcBlankZero, Field("Soil_FldPct", k)));
    c.push_back(C("SURFTEX_" + n, 4, CodeName(TCodeList::SoilTexture, "Soil_Texture", k)));
    c.push_back(C("DRAINAGE_" + n, 18, CodeName(TCodeList::SoilDrainage, "Soil_Drain", k, true)));
    c.push_back(N("TVALUE_" + n, 4, 1, xcBlankZero, Field("Soil_TValue", k)));
    c.push_back(N("RATING_" + n, 5, 1, xcBlankZero, Field("Soil_Rating", k)));
    c.push_back(N("ATTR1_" + n, 3, 0, xcBlankZero, Field("Soil_Attr1", k)));
    c.push_back(N("ATTR2_" + n, 3, 0, xcBlankZero, Field("Soil_Attr2", k)));
  }
  // The rating unit follows the record's state, not a field of its own.
  c.push_back(C("RTNG_UNITS", 4, [](const TFieldDataRow& r) {
    return Txt(CodeShortName(TCodeList::RatingUnits, RatingUnitOfState(r.Rec.State)));
  }));
  c.push_back(C("DRAIN_TYPE", 30, [](const TFieldDataRow& r) { return Txt(r.Source.Tables.DrainageTypeName(r.Rec)); }));
  // A logical column. The value is 1 or 0 from the flag, which DbfValueText writes as "Y" or "N".
  c.push_back({"ANN_MANURE", 'L', 1, 0, 0, [](const TFieldDataRow& r) { return Num(r.Rec.HasFlag(rfAnnManure)); }});
  c.push_back(N("RESIDUE", 3, 0, xcBlankNegative, Field("Residue")));
  c.push_back(N("WATER_LOSS", 4, 1, xcBlankZero, Field("Water_Loss")));
  c.push_back(N("WIND_LOSS", 4, 1, xcBlankZero, Field("Wind_Loss")));
  c.push_back(C("WSHED_NUM", 16, Field("Wshed_Num")));
  c.push_back(C("WSHED_NAME", 30, Field("Wshed_Name")));
}

void AddHarvest(TColumns& c, bool primary) {
  // primary picks the current crop's columns and fields, otherwise the cover crop's.
  const std::string p = primary ? "CUR_" : "COV_", f = primary ? "Cur_" : "Cov_";
  // Capturing f by reference is fine because field() runs here, at build time. The value function
  // it returns keeps only the descriptor.
  const auto field = [&f](const char* name) { return Field(f + name); };
  c.push_back(N(p + "AREA", 7, 2, xcBlankZero, field("Area")));
  c.push_back(N(p + "WT", 10, 3, xcBlankZero, field("Wt")));
  c.push_back(C(p + "WTUNIT", 3, [primary](const TFieldDataRow& r) {
    return Txt(UnitShortName(primary ? r.Rec.Cur_WtUnit : r.Rec.Cov_WtUnit));
  }));
  c.push_back(N(p + "MOIS", 5, 1, xcBlankZero, field("Mois")));
  c.push_back(N(p + "STMOIS", 5, 1, xcBlankZero, field("StMois")));
  c.push_back(N(p + "YIELD", 6, 1, xcBlankZero, field("Yield")));
  c.push_back(C(p + "YUNIT", 10, [primary](const TFieldDataRow& r) {
    return Txt(r.Source.Tables.YieldUnitText(primary ? csCur : csCov, r.Rec));
  }));
  c.push_back(D(p + "HDATE", field("HDate")));
  c.push_back(C(p + "PREM", 30, [primary](const TFieldDataRow& r) {
    const int code = primary ? r.Rec.Cur_Prem : r.Rec.Cov_Prem;
    return Txt(code == 0 ? std::string() : r.Source.Definitions.InputName(code));
  }));
  c.push_back(N(p + "YIELD2", 6, 1, xcBlankZero, field("Yield2")));
  c.push_back(C(p + "Y2UNIT", 3, [primary](const TFieldDataRow& r) {
    const int crop = primary ? r.Rec.Cur_Crop : r.Rec.Cov_Crop;
    // Code 0 means the crop has no second price unit, and the cell is left empty.
    const int code = TMdfFile::ExtraPriceCode(crop, true);
    return Txt(code == 0 ? std::string() : r.Source.Definitions.InputUnitAbbrev(code, true));
  }));
}

void AddCosts(TColumns& c) {
  // Position i names Values[i] of the record's costs, so this order must match the cost table's
  // order.
  const char* names[kCostColumns] = {"SEED_COST",  "FERTA_COST", "FERTR_COST", "PEST_COST", "OPER_COST",
                                     "OTHER_COST", "LAND_COST",  "SOIL_COST",  "HAUL_COST", "DRY_COST",
                                     "MISC_COST",  "INTER_COST", "INDIR_COST", "TOTAL_COST", "UNIT_COST",
                                     "INCOME",     "PROFIT"};
  // The cost per unit is wide enough for the largest total cost over the smallest yield, 0.1:
  // 999999.90, or -99999.99 for a negative one.
  const int widths[kCostColumns] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 10, 8, 8};
  for (int i = 0; i < kCostColumns; ++i)
    c.push_back(N(names[i], widths[i], 2, 0, [i](const TFieldDataRow& r) {
      // Every cost column is blank when the row has no costs.
      return r.Source.Costs ? Num(r.Source.Costs->Values[i]) : NoValue();
    }));
}

// Push order is the export's column order.
TColumns MakeFieldColumns() {
  TColumns c;
  c.push_back(N("FIELD_ID", 9, 0, 0, Field("Field_ID")));
  c.push_back(C("FIELD_NAME", 15, Field("Field_Name")));
  c.push_back(C("SUBFLD_NAM", 5, Field("SubFld_Nam")));
  c.push_back(N("YEAR", 4, 0, xcLeft, Field("Year")));
  c.push_back(C("STATE", 2, [](const TFieldDataRow& r) { return Txt(r.Source.Counties.StateAbbrev(r.Rec.State)); }));
  c.push_back(N("STATE_CODE", 2, 0, 0, [](const TFieldDataRow& r) { return Num(r.Source.Counties.StateCode(r.Rec.State)); }));
  c.push_back(C("COUNTY", 20, [](const TFieldDataRow& r) {
    return Txt(r.Source.Counties.CountyName(r.Rec.County, r.Rec.State));
  }));
  c.push_back(N("CNTY_CODE", 3, 0, xcBlankZero, [](const TFieldDataRow& r) {
    return Num(r.Source.Counties.CountyCode(r.Rec.County, r.Rec.State));
  }));
  const std::pair<const char*, int> texts[] = {{"Operation", 30}, {"Addr_Road", 30},  {"Addr_Town", 20},
                                               {"Addr_State", 2}, {"Addr_Zip", 10},   {"Contact", 30},
                                               {"Off_Phone", 14}, {"Home_Phone", 14}, {"Email_Addr", 40}};
  for (const auto& [field, width] : texts) {
    std::string name = field;
    // The column name is the field name in upper case: "Addr_Road" becomes ADDR_ROAD.
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    c.push_back(C(name, width, Field(field)));
  }
  // Wide enough for the largest field size, 1000.00 acres.
  c.push_back(N("FIELD_SIZE", 7, 2, xcBlankZero, Field("Field_Size")));
  c.push_back(N("RENT_VALUE", 6, 2, xcBlankZero, Field("Rent_Value")));
  c.push_back(C("FSA_TRACT", 10, Field("FSA_Tract")));
  c.push_back(C("FSA_FIELD", 4, Field("FSA_Field")));
  c.push_back(C("NOTES", 60, Field("Notes")));
  // Flags combine: the year is blank when 0 and otherwise left-aligned.
  c.push_back(N("SOILTST_YR", 4, 0, xcBlankZero | xcLeft, Field("SoilTst_Yr")));
  c.push_back(N("OM", 5, 1, xcBlankZero, Field("OM")));
  AddSoilTests(c);
  c.push_back(N("SOIL_PH", 5, 1, xcBlankZero, Field("Soil_pH")));
  c.push_back(N("BUFFER_PH", 5, 1, xcBlankZero, Field("Buffer_pH")));
  c.push_back(N("CEC", 5, 1, xcBlankZero, Field("CEC")));
  c.push_back(N("NITRATE_N", 3, 0, xcBlankZero, Field("Nitrate_N")));
  c.push_back(N("EC", 5, 2, xcBlankZero, Field("EC")));
  c.push_back(N("SULFATE_S", 4, 1, xcBlankZero, Field("Sulfate_S")));
  c.push_back(N("BASAL_N", 5, 0, xcBlankZero, Field("Basal_N")));
  AddSlots(c);
  c.push_back(N("TILL_YEARS", 2, 0, xcBlankZero, Field("Till_Years")));
  AddRecommendations(c);
  AddPlanting(c);
  AddSoils(c);
  AddHarvest(c, true);
  AddHarvest(c, false);
  AddCosts(c);
  return c;
}

}  // namespace

const std::vector<TExportColumn<TFieldDataRow>>& FieldDataColumns() {
  // Built once on first call. C++ makes this static's initialization thread-safe.
  static const TColumns columns = MakeFieldColumns();
  return columns;
}

const std::vector<TExportColumn<TAppDataRow>>& AppDataColumns() {
  using TA = TExportColumn<TAppDataRow>;
  // The application export reads from the flattened TAppRow that ApplicationRows builds, plus the
  // record's id and year.
  static const std::vector<TA> columns = {
      {"FIELD_ID", 'N', 9, 0, 0, [](const TAppDataRow& r) { return Num(r.Rec.Field_ID); }},
      {"YEAR", 'N', 4, 0, xcLeft, [](const TAppDataRow& r) { return Num(r.Rec.Year); }},
      {"INPUT_NAME", 'C', 30, 0, 0, [](const TAppDataRow& r) { return Txt(r.App.InputName); }},
      {"TYPE", 'C', 1, 0, 0, [](const TAppDataRow& r) { return Txt(std::string(1, r.App.Type)); }},
      // Wide enough for the largest manure rate, 99999.00.
      {"RATE", 'N', 8, 2, xcBlankZero, [](const TAppDataRow& r) { return Num(r.App.Rate); }},
      {"UNITS", 'C', 3, 0, 0, [](const TAppDataRow& r) { return Txt(r.App.Units); }},
      {"DATE", 'D', 8, 0, 0, [](const TAppDataRow& r) { return Num(r.App.Date); }},
      {"MISC", 'C', 7, 0, 0, [](const TAppDataRow& r) { return Txt(r.App.Misc); }},
  };
  return columns;
}

// Always returns exactly width characters, whatever the type.
std::string DbfValueText(char type, int width, int decimals, unsigned flags, const TExportValue& value) {
  const size_t w = static_cast<size_t>(width);
  if (value.Blank) return std::string(w, ' ');
  std::string text;
  switch (type) {
    case 'N':
      text = FormatReal(value.Number, decimals);
      // A number wider than the column becomes all asterisks. For example, 12345.6 with one
      // decimal needs 7 characters, so a width-6 column gets "******".
      if (text.size() > w) return std::string(w, '*');  // too large for the column
      // Numbers are right-aligned unless xcLeft is set.
      return (flags & xcLeft) ? Pad(text, w) : PadLeft(text, w);
    case 'D': {
      int y = 0, m = 0, d = 0;
      // A day number that does not decode gives a blank date instead of an invalid one.
      if (!DecodeDay(static_cast<TDayNum>(value.Number), y, m, d)) return std::string(w, ' ');
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
      // substr keeps the result at width even if width is below eight.
      return Pad(buf, w).substr(0, w);
    }
    case 'L': return Pad(value.Number != 0 ? "Y" : "N", w);
    // Text columns cut the text to width bytes and pad it to width.
    default: return Pad(value.Text.substr(0, w), w);
  }
}

namespace {

// The units of an input row: the row's unit, or for 0 the input's own application unit.
std::string RowUnits(const TMdfFile& mdf, int code, int unit) {
  // A unit code of 0 falls back to the input's own application unit from the reference file.
  return unit != 0 ? UnitShortName(unit) : mdf.InputUnitAbbrev(code, false);
}

std::string FertilizerName(float n, float p, float k) {
  // The N-P-K analysis joined by hyphens, each part formatted with one decimal and fmtTrimZeros.
  return FormatReal(n, 1, fmtTrimZeros) + "-" + FormatReal(p, 1, fmtTrimZeros) + "-" + FormatReal(k, 1, fmtTrimZeros);
}

// The other-input rows whose input's cost group is `kind`, as rows of type `type`.
void AddOtherInputs(std::vector<TAppRow>& rows, const TFieldRec& r, const TMdfFile& mdf, int kind, char type) {
  for (int i = 0; i < kOtherRows; ++i) {
    const int code = r.Othr_Input[i];
    // Empty slots and inputs of another cost group are skipped. Each group number picks which
    // section its rows follow.
    if (code == 0 || mdf.InputKind(code) != kind) continue;
    const float cost = r.Othr_Cost[i];
    // The row's own description wins over the input's name. Misc is "$" followed by the cost, or
    // just "$" when the cost is 0.
    rows.push_back({r.Othr_Desc[i].Empty() ? mdf.InputName(code) : r.Othr_Desc[i].Str(), type, r.Othr_Rate[i],
                    RowUnits(mdf, code, r.Othr_Units[i]), r.Othr_Date[i], cost == 0 ? "$" : "$" + FormatReal(cost, 2)});
  }
}

}  // namespace

std::vector<TAppRow> ApplicationRows(const TFieldRec& r, const TMdfFile& mdf) {
  std::vector<TAppRow> rows;
  for (int i = 0; i < kFertRows; ++i) {
    // A fertilizer row is made only when at least one nutrient is positive, so a row of zeros or
    // negatives is left out.
    if (r.Fert_N[i] <= 0 && r.Fert_P2O5[i] <= 0 && r.Fert_K2O[i] <= 0) continue;
    const int form = r.Fert_Form[i];
    std::string units = UnitShortName(r.Fert_Units[i]);
    // Without a unit, the application unit of the generic fertilizer input of the row's form.
    if (r.Fert_Units[i] == 0 && form != 0) units = mdf.InputUnitAbbrev(form * 3 + 1998, false);
    rows.push_back({FertilizerName(r.Fert_N[i], r.Fert_P2O5[i], r.Fert_K2O[i]), 'F', r.Fert_Rate[i], units,
                    r.Fert_Date[i], CodeShortName(TCodeList::FertForm, form)});
  }
  for (int i = 0; i < kOFertRows; ++i)
    if (const int code = r.OFert_Input[i])
      rows.push_back({mdf.InputName(code), 'E', r.OFert_Rate[i], RowUnits(mdf, code, r.OFert_Units[i]),
                      r.OFert_Date[i], ""});
  AddOtherInputs(rows, r, mdf, 3, 'E');
  for (int i = 0; i < kManureRows; ++i)
    if (const int code = r.Man_Input[i])
      rows.push_back({mdf.InputName(code), 'M', r.Man_Rate[i], RowUnits(mdf, code, r.Man_Units[i]), r.Man_Date[i],
                      CodeShortName(TCodeList::ManureMethod, r.Man_Method[i])});
  for (int i = 0; i < kHerbRows; ++i)
    if (const int code = r.Herb_Input[i])
      rows.push_back({mdf.InputName(code), 'H', r.Herb_Rate[i], RowUnits(mdf, code, r.Herb_Units[i]),
                      r.Herb_Date[i], CodeShortName(TCodeList::HerbTiming, r.Herb_Timing[i])});
  AddOtherInputs(rows, r, mdf, 4, 'H');
  for (int i = 0; i < kInsRows; ++i)
    if (const int code = r.Ins_Input[i])
      rows.push_back({mdf.InputName(code), 'I', r.Ins_Rate[i], RowUnits(mdf, code, r.Ins_Units[i]), r.Ins_Date[i],
                      CodeShortName(TCodeList::InsMethod, r.Ins_Method[i])});
  AddOtherInputs(rows, r, mdf, 5, 'I');
  for (int i = 0; i < kOperRows; ++i)
    if (const int code = r.Oper_Input[i])
      rows.push_back({mdf.InputName(code), 'O', r.Oper_Trips[i], mdf.InputUnitAbbrev(code, false), r.Oper_Date[i], ""});
  AddOtherInputs(rows, r, mdf, 6, 'O');
  // Cost group 0 goes last, as type X.
  AddOtherInputs(rows, r, mdf, 0, 'X');
  return rows;
}
