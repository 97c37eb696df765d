/*
 * Builds the installed software report by reading files and never starting a program.
 * TProbePlaces::System collects the places from the environment: the os-release file, the kernel
 * release, the dpkg status file, the PATH directories and the XDG data folders.
 * ProbeInstalledSoftware builds one TProber, which loads the package database once, and asks it
 * about fixed lists of programs. For each program the prober tries packages, then commands on the
 * path, then desktop entries, and the first hit decides the row. Programs that are not found add
 * no row, except the planner, whose row is always present. Text passes through Utf8ToCp1252 before
 * it enters a row.
 */
#include "filebase/SoftProbe.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "Version.h"
#include "common/Cp1252.h"
#include "filebase/FileUtl.h"

namespace {

// A program the report looks for: its packages, commands and desktop entries, in order of trust.
struct TProgram {
  // The name printed in the report's first column.
  const char* name;
  // Each of the three lists is tried in order, and within Find the packages come before commands,
  // which come before desktop entries.
  std::vector<const char*> packages;
  std::vector<const char*> commands;
  std::vector<const char*> desktopEntries;
};

// How a program was found: a package version, or only its place (command or desktop entry).
struct TFound {
  // Only one of the two is set: version for a package hit, place for a command or desktop-entry
  // hit.
  std::string version;
  std::string place;
};

// Splits a colon-separated list. A null or empty value uses the fallback instead. Empty items are
// dropped, so "/usr/bin::/bin:" gives two parts, and each kept part goes through RemoveSlash.
std::vector<std::string> SplitList(const char* value, const char* fallback) {
  std::string text = value && *value ? value : fallback;
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= lets a final item after the last colon be read. The loop ends through the break when no
  // colon remains.
  while (start <= text.size()) {
    const size_t colon = text.find(':', start);
    const std::string part = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!part.empty()) parts.push_back(RemoveSlash(part));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return parts;
}

// stat follows symbolic links, so a link to a regular executable counts. The file must also pass
// the execute-permission check for this process.
bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Strips leading and trailing whitespace. The unsigned char cast keeps bytes above 127 valid input
// to isspace.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

class TProber {
 public:
  // The package database is read once, here. places_ is a reference, so the places object must
  // outlive the prober.
  explicit TProber(const TProbePlaces& places) : places_(places), packages_(ReadInstalledPackages(places.dpkgStatus)) {}

  // All packages are checked first, then each command in every path directory, then the desktop
  // entries. The first hit is written to found and ends the search.
  bool Find(const TProgram& p, TFound& found) const {
    for (const char* pkg : p.packages) {
      const auto it = packages_.find(pkg);
      if (it != packages_.end()) {
        found = {it->second, {}};
        return true;
      }
    }
    for (const char* cmd : p.commands)
      for (const std::string& dir : places_.pathDirs)
        if (IsExecutableFile(dir + "/" + cmd)) {
          found = {{}, dir + "/" + cmd};
          return true;
        }
    for (const char* entry : p.desktopEntries) {
      // Desktop entries are looked up under applications/ in the data folders.
      const std::string path = DataFile(std::string("applications/") + entry);
      if (!path.empty()) {
        found = {{}, path};
        return true;
      }
    }
    return false;
  }

  // The first data folder's file of that relative name; empty when none has it.
  std::string DataFile(const std::string& relative) const {
    // The user's data folder comes first in dataDirs, so its file shadows a system-wide one of the
    // same name.
    for (const std::string& dir : places_.dataDirs)
      if (IsRegularFile(dir + "/" + relative)) return dir + "/" + relative;
    return {};
  }

  // Empty when the package is not installed or has no recorded version.
  std::string PackageVersion(const std::string& name) const {
    const auto it = packages_.find(name);
    return it == packages_.end() ? std::string() : it->second;
  }

 private:
  const TProbePlaces& places_;
  std::map<std::string, std::string> packages_;
};

// A program line: the version, or "Installed" and where it was found.
TSoftwareRow ProgramRow(const std::string& name, const TFound& f) {
  // A two-column row when a version is known, else a three-column row: "Installed" and the place
  // in parentheses.
  if (!f.version.empty()) return {name, Utf8ToCp1252(f.version)};
  return {name, "Installed", "(" + Utf8ToCp1252(f.place) + ")"};
}

// With withRelease, a package hit shows the release plus the full version: "7.4.7-1" gives "7.4"
// and "(7.4.7-1)". Command or desktop-entry hits still go through ProgramRow.
void AddPrograms(const TProber& prober, const std::vector<TProgram>& programs, TSoftwareSection& section,
                 bool withRelease = false) {
  for (const TProgram& p : programs) {
    TFound f;
    if (!prober.Find(p, f)) continue;
    if (withRelease && !f.version.empty())
      section.rows.push_back({p.name, ReleaseOfVersion(f.version), "(" + Utf8ToCp1252(f.version) + ")"});
    else
      section.rows.push_back(ProgramRow(p.name, f));
  }
}

// The planner: its automation service's D-Bus activation file and the program it starts.
TSoftwareRow PlannerRow(const TProber& prober) {
  const std::string service = prober.DataFile("dbus-1/services/QRL.Application.service");
  // The planner's row is present even when its service file is missing.
  if (service.empty()) return {"Quarnel", "Not Installed"};
  std::ifstream in(service);
  std::string line, exec;
  // The last Exec= line wins. The detail keeps only the command up to the first space, dropping
  // its arguments. The service file's path is shown instead when there is no Exec line.
  while (std::getline(in, line))
    if (line.rfind("Exec=", 0) == 0) exec = Trim(line.substr(5));
  const std::string version = prober.PackageVersion("quarnel");
  return {"Quarnel", version.empty() ? std::string("Installed") : Utf8ToCp1252(version),
          "(" + Utf8ToCp1252(exec.empty() ? service : exec.substr(0, exec.find(' '))) + ")"};
}

}  // namespace

TProbePlaces TProbePlaces::System() {
  TProbePlaces p;
  // The second path is the fallback location when /etc/os-release is not a regular file.
  p.osRelease = IsRegularFile("/etc/os-release") ? "/etc/os-release" : "/usr/lib/os-release";
  utsname u{};
  // If uname fails, kernelRelease stays empty, and ProbeInstalledSoftware then leaves out the
  // kernel line.
  if (::uname(&u) == 0) p.kernelRelease = u.release;
  p.dpkgStatus = "/var/lib/dpkg/status";
  p.pathDirs = SplitList(std::getenv("PATH"), "/usr/local/bin:/usr/bin:/bin");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // The user data folder is XDG_DATA_HOME, else $HOME/.local/share, else none. It goes before the
  // XDG_DATA_DIRS entries.
  if (dataHome && *dataHome) p.dataDirs.push_back(RemoveSlash(dataHome));
  else if (home && *home) p.dataDirs.push_back(std::string(home) + "/.local/share");
  for (const std::string& d : SplitList(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
    p.dataDirs.push_back(d);
  return p;
}

// Parses the status file as blank-line separated stanzas. A missing file gives an empty map. When
// a package name appears in two installed stanzas, the later one replaces the earlier.
std::map<std::string, std::string> ReadInstalledPackages(const std::string& statusFile) {
  std::map<std::string, std::string> packages;
  std::ifstream in(statusFile);
  std::string line, name, version;
  bool installed = false;
  auto finish = [&] {
    // A stanza counts only with a name, a version and the exact status "install ok installed".
    // Text up to the first colon is removed as the epoch: "1:2.3-4" is stored as "2.3-4".
    if (installed && !name.empty() && !version.empty()) {
      const size_t colon = version.find(':');
      packages[name] = colon == std::string::npos ? version : version.substr(colon + 1);
    }
    name.clear();
    version.clear();
    installed = false;
  };
  while (std::getline(in, line)) {
    // Strips CR so files with CRLF line ends match the prefixes and the blank-line test.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) finish();
    else if (line.rfind("Package:", 0) == 0) name = Trim(line.substr(8));
    else if (line.rfind("Version:", 0) == 0) version = Trim(line.substr(8));
    else if (line.rfind("Status:", 0) == 0) installed = Trim(line.substr(7)) == "install ok installed";
  }
  // Records the last stanza when the file does not end with a blank line.
  finish();
  return packages;
}

// Only the first PRETTY_NAME line is used. A missing file or a missing line gives an empty result,
// and ProbeInstalledSoftware then prints "Linux".
std::string ReadOsPrettyName(const std::string& osReleaseFile) {
  std::ifstream in(osReleaseFile);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string value = Trim(line.substr(12));
    // A matching pair of double or single quotes is removed, but an unmatched quote stays.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
      // A backslash keeps the next character and is itself dropped, so \" becomes ". A lone
      // backslash at the end is kept.
      if (value[i] == '\\' && i + 1 < value.size()) ++i;  // shell-style escapes
      out += value[i];
    }
    return out;
  }
  return {};
}

// Scans digits and dots and stops at the second dot or the first other character. "7.4.7-1" gives
// "7.4", "10-2" gives "10", "1." gives "1", and "abc" gives an empty string.
std::string ReleaseOfVersion(const std::string& version) {
  size_t i = 0;
  int dots = 0;
  while (i < version.size() && (std::isdigit(static_cast<unsigned char>(version[i])) || version[i] == '.')) {
    if (version[i] == '.' && ++dots == 2) break;
    ++i;
  }
  std::string release = version.substr(0, i);
  if (!release.empty() && release.back() == '.') release.pop_back();
  return release;
}

TSoftwareInfo ProbeInstalledSoftware(const TProbePlaces& places) {
  const TProber prober(places);
  TSoftwareInfo info;
  const std::string os = ReadOsPrettyName(places.osRelease);
  info.system = {Utf8ToCp1252(os.empty() ? "Linux" : os)};
  if (!places.kernelRelease.empty()) info.system.push_back("Linux " + Utf8ToCp1252(places.kernelRelease));

  // Section rows keep insertion order: the planner row, then this program's own version row, then
  // any GIS tools found.
  TSoftwareSection nutrient{"Nutrient Management Software", {}};
  nutrient.rows.push_back(PlannerRow(prober));
  // The adjacent string literals join at compile time, so the file-version macro must expand to a
  // string literal.
  nutrient.rows.push_back({"Tesserel Recordkeeper", TESSEREL_PRODUCT_VERSION, "(" TESSEREL_FILE_VERSION ")"});
  AddPrograms(prober,
              {{"QGIS", {"qgis"}, {"qgis"}, {"org.qgis.qgis.desktop", "qgis.desktop"}},
               {"GRASS GIS", {"grass-core", "grass"}, {"grass"}, {"grass.desktop"}},
               {"GDAL tools", {"gdal-bin"}, {"gdalinfo"}, {}}},
              nutrient);

  // The suite itself first: a system without desktop (the "-nogui" packages) or with LibreOffice
  // from elsewhere still has its core and soffice.
  TSoftwareSection office{"LibreOffice", {}};
  // The core package comes first and is the only one with a -nogui twin that the components lack,
  // so it is found on any install that has the suite.
  AddPrograms(prober,
              {{"LibreOffice", {"libreoffice-core", "libreoffice-core-nogui"}, {"soffice", "libreoffice"},
                {"libreoffice-startcenter.desktop"}},
               {"Writer", {"libreoffice-writer", "libreoffice-writer-nogui"}, {"lowriter"},
                {"libreoffice-writer.desktop"}},
               {"Calc", {"libreoffice-calc", "libreoffice-calc-nogui"}, {"localc"}, {"libreoffice-calc.desktop"}},
               {"Base", {"libreoffice-base"}, {"lobase"}, {"libreoffice-base.desktop"}},
               {"Impress", {"libreoffice-impress", "libreoffice-impress-nogui"}, {"loimpress"},
                {"libreoffice-impress.desktop"}}},
              office, true);

  TSoftwareSection browsers{"Web Browsers/File Viewers", {}};
  AddPrograms(prober,
              {{"Firefox", {"firefox-esr", "firefox"}, {"firefox-esr", "firefox"},
                {"firefox-esr.desktop", "firefox.desktop", "org.mozilla.firefox.desktop"}},
               {"Chromium", {"chromium"}, {"chromium", "chromium-browser"}, {"chromium.desktop"}},
               {"Evince", {"evince"}, {"evince"}, {"org.gnome.Evince.desktop"}},
               {"Okular", {"okular"}, {"okular"}, {"org.kde.okular.desktop"}}},
              browsers);

  TSoftwareSection other{"Other Programs", {}};
  AddPrograms(prober,
              {{"Gnumeric", {"gnumeric"}, {"gnumeric"}, {"org.gnome.Gnumeric.desktop", "gnumeric.desktop"}},
               {"AbiWord", {"abiword"}, {"abiword"}, {"abiword.desktop", "com.abisource.AbiWord.desktop"}}},
              other);

  TSoftwareSection system{"System Software", {}};
  // Libraries are only found through packages: no commands or desktop entries are listed. Several
  // package names cover renamed packages, and the first installed one gives the version.
  AddPrograms(prober,
              {{"Qt runtime", {"libqt6core6", "libqt6core6t64"}, {}, {}},
               {"SQLite", {"libsqlite3-0"}, {}, {}},
               {"libcurl", {"libcurl4", "libcurl4t64", "libcurl3-gnutls", "libcurl3t64-gnutls"}, {}, {}}},
              system);

  // The order of sections in the report.
  info.sections = {nutrient, office, browsers, other, system};
  return info;
}
