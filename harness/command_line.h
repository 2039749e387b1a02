// The command line of the harness's own programs (the tests, the benchmark,
// the tools): one parser, so that every one of them reads options and numbers
// alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plovantric {

enum class Presence { required, optional };

// Named options ("--name=VALUE", or "--name" for a flag) anywhere, and plain
// words in the order they were declared. A number is the whole word in
// decimal, within its bounds: "10x" and "" are refused.
class CommandLine {
public:
    // usage: what follows the program's name in its usage message, with any
    // lines of explanation after it.
    explicit CommandLine(std::string usage);

    // A name that starts with "--" is an option; any other is a plain word,
    // named as the usage message names it. Optional plain words come after
    // the required ones.
    void flag(const std::string& name, bool& value);
    void text(const std::string& name, std::string& value, Presence presence = Presence::required);
    void number(const std::string& name, int& value, int least, int most, Presence presence = Presence::required);
    // Every word after this option or, for a plain word, from this word on
    // (at least one), as they are: the words of another command.
    void rest(const std::string& name, std::vector<std::string>& value);

    // Sets the values from the words after argv[0]. On a wrong command line,
    // writes what was wrong and the usage message to standard error and
    // returns false: the program then ends with status 2.
    [[nodiscard]] bool parse(int argc, char** argv) const;

private:
    struct Entry {
        std::string name;
        Presence presence;
        enum class Kind { flag, value, rest } kind;
        // Takes the value's text; returns what is wrong with it, or "".
        std::function<std::string(const std::string&)> take;
    };
    void add(Entry entry);

    std::string usage_;
    std::vector<Entry> options_;
    std::vector<Entry> words_;
};

} // namespace plovantric
