// The command line of the harness's own programs.
#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace plovantric {
namespace {

// The search may match at position 0 only, so "a--b" is a plain word, and so is "-5", which a
// number then refuses for its sign.
bool isOptionName(const std::string& name)
{
    return name.rfind("--", 0) == 0;
}

} // namespace

CommandLine::CommandLine(std::string usage) : usage_(std::move(usage)) {}

// Options are later looked up by name, but words are matched by position, so the order of the
// declaring calls decides which word fills which entry.
void CommandLine::add(Entry entry)
{
    (isOptionName(entry.name) ? options_ : words_).push_back(std::move(entry));
}

void CommandLine::flag(const std::string& name, bool& value)
{
    // The stored function keeps a reference to the caller's variable, here and in the other
    // declaring methods, so that variable must still exist when parse runs.
    add({name, Presence::optional, Entry::Kind::flag, [&value](const std::string&) {
             value = true;
             return std::string();
         }});
}

void CommandLine::text(const std::string& name, std::string& value, Presence presence)
{
    add({name, presence, Entry::Kind::value, [&value](const std::string& text) {
             value = text;
             return std::string();
         }});
}

void CommandLine::number(const std::string& name, int& value, int least, int most, Presence presence)
{
    add({name, presence, Entry::Kind::value, [&value, least, most](const std::string& text) {
             // strtol alone takes leading blanks, a sign and trailing junk.
             const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
             errno = 0;
             // A number too large for long sets errno to ERANGE, hence the reset before the call.
             // With bounds 1 to 10000, "0250" gives 250, while "0" and "10001" are refused and
             // leave the value as it was.
             const long parsed = digits ? std::strtol(text.c_str(), nullptr, 10) : 0;
             if (!digits || errno != 0 || parsed < least || parsed > most) {
                 return "must be a whole number from " + std::to_string(least) + " to " + std::to_string(most) +
                        ", not \"" + text + "\"";
             }
             value = static_cast<int>(parsed);
             return std::string();
         }});
}

void CommandLine::rest(const std::string& name, std::vector<std::string>& value)
{
    add({name, Presence::required, Entry::Kind::rest, [&value](const std::string& word) {
             value.push_back(word);
             return std::string();
         }});
}

// Works from left to right and stores each value at once, so the values taken before a refused
// word stay changed when this returns false.
bool CommandLine::parse(int argc, char** argv) const
{
    const std::string self = argc > 0 ? argv[0] : "plovantric";
    const auto refuse = [&](const std::string& problem) {
        std::fprintf(stderr, "%s: %s\nusage: %s %s\n", self.c_str(), problem.c_str(), self.c_str(), usage_.c_str());
        return false;
    };
    // The words from argv[first] on go to entry as they are.
    const auto takeTheRest = [argc, argv](const Entry& entry, int first) {
        for (int i = first; i < argc; ++i) {
            entry.take(argv[i]);
        }
    };
    std::size_t nextWord = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (isOptionName(word)) {
            const std::size_t equals = word.find('=');
            // Without an equals sign the position is npos, and substr then yields the whole word
            // as the name.
            const std::string name = word.substr(0, equals);
            const auto option = std::find_if(options_.begin(), options_.end(),
                                             [&name](const Entry& candidate) { return candidate.name == name; });
            if (option == options_.end()) {
                return refuse("unknown option " + name);
            }
            // An equals sign must be there exactly when the option takes a value. "--name=" passes
            // this check with an empty text, which a text option accepts and a number refuses.
            if ((equals != std::string::npos) != (option->kind == Entry::Kind::value)) {
                return refuse(option->kind == Entry::Kind::value ? name + " needs a value: " + name + "=VALUE"
                                                                 : name + " takes no value");
            }
            if (option->kind == Entry::Kind::rest) {
                // Starts after the option itself, whereas the plain-word case below starts at the
                // current word, which is already part of the rest. Words that look like options
                // are not interpreted in either case.
                takeTheRest(*option, i + 1);
                break;
            }
            // For a flag, npos + 1 wraps to 0 and the whole word is passed on, which the flag's
            // function ignores.
            if (const std::string problem = option->take(word.substr(equals + 1)); !problem.empty()) {
                return refuse(name + " " + problem);
            }
            continue;
        }
        if (nextWord == words_.size()) {
            return refuse("unexpected word \"" + word + "\"");
        }
        const Entry& expected = words_[nextWord];
        if (expected.kind == Entry::Kind::rest) {
            takeTheRest(expected, i);
            ++nextWord;
            break;
        }
        if (const std::string problem = expected.take(word); !problem.empty()) {
            return refuse(expected.name + " " + problem);
        }
        ++nextWord;
    }
    // Looking at the first unfilled word is enough, because required words are declared before
    // optional ones.
    if (nextWord < words_.size() && words_[nextWord].presence == Presence::required) {
        return refuse(words_[nextWord].name + " is missing");
    }
    return true;
}

} // namespace plovantric
