#include "fuzz/builtins.h"

#include <algorithm>
#include <array>

namespace {

struct Row {
  const char* spelling;
  const char* form;
};

#define ORN_KEYWORD(name, spelling, row) {spelling, #row},
constexpr Row kRows[] = {
#include "core/language/keywords.def"
};
#undef ORN_KEYWORD

// What a fuzz case must never reach, by group. Each group says why; a name may stand in only one group.
struct DeniedGroup {
  const char* reason;
  const char* names;
};

constexpr DeniedGroup kDenied[] = {
    {"reaches the network, or other machines' services and pipes",
     "netinfo regconnect pipeclientopen pipeclientsendrecvdata pipeclientclose pipeservercreate pipeserverread "
     "pipeserverwrite pipeserverclose pipeinfo ddeinitiate ddeexecute ddepoke dderequest ddeterminate ddetimeout"},
    {"starts programs, runs the shell or opens documents",
     "run runenviron runexit runhide runhidewait runicon runiconwait runshell runwait runwithlogon runzoom runzoomwait "
     "shellexecute print playmedia playmidi playwaveform winhelp installfile appexist appwaitclose"},
    {"ends programs, the Windows session, or the machine's power", "endsession terminateapp winclosenot"},
    {"creates objects whose servers may start programs or reach the network",
     "?oleobject createobject getobject objectcreate objectget objectopen objectclrnew objectclroption "
     "objectclrtype objecteventadd objecteventremove objectaccess dialogobject"},
    {"changes the clock, the desktop, the keyboard or other system settings",
     "sysparaminfo wallpaper computernameset soundvolume sounds keytoggleset ignoreinput regapp"},
    {"writes the registry outside a test key, or loads hives",
     "regsetvalue regsetex regsetbin regsetdword regsetqword regsetexpsz regsetmulsz regcreatekey regdeletekey "
     "regdelvalue regloadhive regunloadhive inidelete iniwrite"},
    {"sends keys, mouse input or menu commands to other windows",
     "sendkey sendkeysto sendkeyschild sendmenusto sendmenustoex mouseclick mouseclickbtn mousemove mouseplay"},
    {"raw memory and native code",
     "dllcall dllcallcdecl dllcallbackcreate dllcallbackdestroy dllload dllfree dllhinst dllhwnd addextender"},
    {"raw window messages", "sendmessagea sendmessagew"},
    {"waits on the clock or for a user, which a boundary number turns into hours",
     "delay timedelay timewait yields waitforkey waitforkeyex winwaitchild winwaitclose winwaitexist winwaitready "
     "display"},
    {"modal dialogs that wait for a user",
     "about askcolor askdirectory askfilename askfiletext askfont askitemlist askline askpassword asktextbox askyesno "
     "dialogbox itemselect textbox textboxsort textselect debug"},
};

// IntControl requests that the allowed list leaves out, and why.
struct DeniedRequests {
  const char* reason;
  std::array<int, 8> numbers;
};

constexpr DeniedRequests kDeniedIntControls[] = {
    {"raw memory, or runs a buffer as code of the caller", {32, 13}},
    {"raw window messages", {22, 23}},
    {"ends or signals other programs", {47, 48, 56}},
    {"logs off, restarts, shuts down, suspends, sets the clock or renames the computer", {58, 66, 67, 68, 69, 76}},
    {"changes the machine: moves files at the next start, signs files, pretends a screen saver, broadcasts to the "
     "desktop",
     {30, 93, 57, 59, 60}},
    {"leaves log mode, so that boxes wait for a user; or ends the run through the host", {38, 8, 1}},
};

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// "Function(\"tii\")" gives "tii"; every other form gives nothing.
bool FunctionArguments(std::string_view form, std::string& arguments) {
  constexpr std::string_view kStart = "Function(\"";
  if (!form.starts_with(kStart)) return form == "OwnArguments()";
  arguments = form.substr(kStart.size(), form.size() - kStart.size() - 2);
  return true;
}

}  // namespace

const std::vector<BuiltinFunction>& AllFunctions() {
  static const std::vector<BuiltinFunction> functions = [] {
    std::vector<BuiltinFunction> list;
    for (const Row& row : kRows) {
      std::string arguments;
      // Own arguments take any number of anything.
      if (FunctionArguments(row.form, arguments))
        list.push_back(
            {row.spelling, arguments.empty() && std::string_view(row.form) == "OwnArguments()" ? "|xxxx" : arguments});
    }
    return list;
  }();
  return functions;
}

bool IsDenied(std::string_view name) {
  static const std::vector<std::string> denied = [] {
    std::vector<std::string> names;
    for (const DeniedGroup& group : kDenied) {
      for (std::string& name : Words(group.names)) names.push_back(std::move(name));
    }
    std::ranges::sort(names);
    return names;
  }();
  return std::ranges::binary_search(denied, name);
}

const std::vector<std::string>& DeniedFunctions() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const BuiltinFunction& function : AllFunctions()) {
      if (IsDenied(function.name)) list.push_back(function.name);
    }
    return list;
  }();
  return names;
}

const std::vector<BuiltinFunction>& AllowedFunctions() {
  static const std::vector<BuiltinFunction> functions = [] {
    std::vector<BuiltinFunction> list;
    for (const BuiltinFunction& function : AllFunctions()) {
      if (!IsDenied(function.name) && !function.name.starts_with('?')) list.push_back(function);
    }
    return list;
  }();
  return functions;
}

bool IsAllowedIntControl(int request) {
  if (request < 0 || request > 101) return false;
  for (const DeniedRequests& group : kDeniedIntControls) {
    if (std::ranges::find(group.numbers, request) != group.numbers.end() && request != 0) return false;
  }
  return true;
}

const std::vector<int>& AllowedIntControls() {
  static const std::vector<int> requests = [] {
    std::vector<int> list;
    for (int request = 0; request <= 101; ++request) {
      if (IsAllowedIntControl(request)) list.push_back(request);
    }
    return list;
  }();
  return requests;
}
