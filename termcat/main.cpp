// termcat: lists, dumps, builds and checks the terminal catalog SCRNDEF.DAT
// and shows what the console records of CONFIGUR.DAT are set up as.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "termcat/commands.h"
#include "termcat/records.h"

#ifndef TERMCAT_VERSION
#error "TERMCAT_VERSION is set by the build"
#endif

namespace {

// Kept apart from the 1 that commands return, so a script can tell a wrong call from a fault in a
// file.
constexpr int kUsageError = 2;

const char kHelp[] =
    "Usage: termcat COMMAND [FILE] [OPTION]...\n"
    "Lists, dumps, builds and checks the terminal catalog SCRNDEF.DAT, and shows\n"
    "what the console records of CONFIGUR.DAT are set up as.\n"
    "\n"
    "Commands:\n"
    "  list [SCRNDEF.DAT]       the catalog version and each entry's number and\n"
    "                           terminal name, as termset lists them\n"
    "  dump [SCRNDEF.DAT]       the whole catalog as text, on standard output\n"
    "  build TEXT -o SCRNDEF.DAT\n"
    "                           the catalog that a text describes; written whole\n"
    "                           or not at all\n"
    "  check [SCRNDEF.DAT]      what termset would stumble on in the catalog\n"
    "  consoles [CONFIGUR.DAT] [--catalog SCRNDEF.DAT]\n"
    "                           each console's terminal, as termset shows it, and\n"
    "                           with a catalog the entry the record copies\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE        the catalog that build writes (- for standard\n"
    "                           output); a link is followed, and anything but a\n"
    "                           writable regular file with one name is refused\n"
    "  --catalog FILE           the catalog that consoles compares with\n"
    "  --help                   show this help and exit\n"
    "  -V, --version            show the version and exit\n"
    "\n"
    "A FILE of - is standard input; pipes and FIFOs are read to their end.\n"
    "Without a FILE, SCRNDEF.DAT or CONFIGUR.DAT is taken from the current\n"
    "directory, whatever the case of its letters. Nothing but build writes a file.\n"
    "\n"
    "Exit status: 0 done (check: nothing found), 1 a fault found or a file that\n"
    "could not be read or written, 2 a usage error.\n";

// Returns the status, so a caller can report and leave in one statement.
int usage_error(const std::string& message) {
    std::fprintf(stderr, "termcat: %s\nTry 'termcat --help' for more information.\n", message.c_str());
    return kUsageError;
}

// The two flags tell an option that was given an empty value, as in --catalog=, from one that was
// not given at all.
struct Arguments {
    std::string command;
    std::vector<std::string> files;
    std::string output;
    std::string catalog;
    bool output_given = false;
    bool catalog_given = false;
};

// An option with a value, as "--name VALUE", "--name=VALUE" or, with a
// short name, "-n VALUE" and "-nVALUE". 1 taken, 0 not this option, -1
// its value is missing.
int take_option(const std::vector<std::string>& args, std::size_t& i, const char* long_name,
                const char* short_name, std::string& value, bool& given) {
    // i is the caller's loop index and moves on when the value is a separate argument. args itself
    // never changes, so this reference stays valid after that.
    const std::string& arg = args[i];
    const std::string long_form = std::string("--") + long_name;
    if (arg == long_form || (short_name != nullptr && arg == short_name)) {
        if (i + 1 >= args.size()) return -1;
        // The next argument is taken whatever it looks like, so "-o -" names standard output and
        // "-o --" takes -- as the file name.
        value = args[++i];
    } else if (arg.rfind(long_form + "=", 0) == 0) {
        // "--output=" gives an empty value and still counts as given; run() refuses it later.
        value = arg.substr(long_form.size() + 1);
    } else if (short_name != nullptr && arg.size() > 2 && arg.rfind(short_name, 0) == 0) {
        // "-ofile" gives "file". The bare "-o" was handled above, so the value here has at least
        // one character.
        value = arg.substr(2);
    } else {
        return 0;
    }
    // A repeated option is not refused: the last value replaces the earlier ones.
    given = true;
    return 1;
}

// args must not be empty. The command is stored untested; run() is where an unknown one is
// refused. Returns 0, or the status of a usage error that is already reported.
int parse(const std::vector<std::string>& args, Arguments& parsed) {
    parsed.command = args[0];
    bool options_end = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone - and an empty argument count as files, and so does everything after --, so a
        // file name may begin with a dash.
        if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
            parsed.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        // Stays 0 for commands without options of their own, so each option given to list, dump or
        // check is reported as unknown. The same message comes for an unknown command that has an
        // option.
        int taken = 0;
        if (parsed.command == "build") taken = take_option(args, i, "output", "-o", parsed.output, parsed.output_given);
        if (parsed.command == "consoles") {
            taken = take_option(args, i, "catalog", nullptr, parsed.catalog, parsed.catalog_given);
        }
        // arg still names the option here, since a missing value leaves i where it was.
        if (taken < 0) return usage_error("option " + arg + " needs a file name");
        if (taken == 0) return usage_error("unknown option " + arg + " for " + parsed.command);
    }
    return 0;
}

// Checks the number of files before any file is looked up or opened, then returns the command's
// own status.
int run(const Arguments& a) {
    const std::size_t files = a.files.size();
    if (a.command == "list" || a.command == "dump" || a.command == "check") {
        if (files > 1) return usage_error(a.command + " takes one catalog file");
        // A file that is named is used as given; the search that ignores the case of letters
        // applies to the default name only.
        const std::string catalog = files == 1 ? a.files[0] : termcat::find_in_current_directory("SCRNDEF.DAT");
        if (a.command == "list") return termcat::list_catalog(catalog);
        if (a.command == "dump") return termcat::dump_catalog(catalog);
        return termcat::check_catalog(catalog);
    }
    if (a.command == "build") {
        if (files != 1) return usage_error("build takes one text file");
        if (!a.output_given || a.output.empty()) return usage_error("build needs -o and the catalog to write");
        return termcat::build_catalog(a.files[0], a.output);
    }
    if (a.command == "consoles") {
        if (files > 1) return usage_error("consoles takes one configuration file");
        // list_consoles() takes an empty path to mean no comparison. Without this test,
        // "--catalog=" would silently drop the comparison that was asked for.
        if (a.catalog_given && a.catalog.empty()) return usage_error("--catalog needs a file name");
        const std::string configuration =
            files == 1 ? a.files[0] : termcat::find_in_current_directory("CONFIGUR.DAT");
        return termcat::list_consoles(configuration, a.catalog);
    }
    return usage_error("unknown command \"" + a.command + "\"");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help and version win over any other fault in the arguments when they stand before --,
    // wherever that is. Even "build text -o --help" shows the help, because this pass does not
    // know which arguments are option values.
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--version" || arg == "-V") {
            std::printf("termcat (Brevandor installation kit) %s\n", TERMCAT_VERSION);
            return 0;
        }
    }
    if (args.empty()) return usage_error("no command given");
    // The command has to come first, so an option or a lone - in its place is refused here. This
    // and the test above give parse() the command it relies on.
    if (args[0].empty() || args[0][0] == '-') return usage_error("unknown option " + args[0]);
    Arguments parsed;
    // A nonzero status means that parse() has already printed its message, so nothing is added
    // here.
    if (const int status = parse(args, parsed)) return status;
    return run(parsed);
}
