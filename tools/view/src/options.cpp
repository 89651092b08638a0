// SPDX-License-Identifier: MIT
// Parsing quorin-view's arguments.
#include "view/options.h"

#include "base/option_value.h"
#include "view/time_text.h"

namespace view {

base::Result<Options> parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    bool fileSeen = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--help" || word == "-h") {
            options.asked = Options::Asked::Help;
            return options;
        }
        if (word == "--version") {
            options.asked = Options::Asked::Version;
            return options;
        }
        if (const base::OptionValue history = base::takeOptionValue(arguments, i, "--history");
            history.matched) {
            const std::optional<std::uint64_t> bytes =
                history.value ? parseSize(*history.value) : std::nullopt;
            if (!bytes || *bytes < (1u << 20) || *bytes > (64ULL << 30))
                return base::failure("--history takes a size from 1M to 64G, such as 256M, not '" +
                                     history.value.value_or("") + "'");
            options.historyBytes = static_cast<std::size_t>(*bytes);
            continue;
        }
        if (const base::OptionValue zoom = base::takeOptionValue(arguments, i, "--zoom");
            zoom.matched) {
            const std::optional<std::int64_t> ns =
                zoom.value ? parseDuration(*zoom.value) : std::nullopt;
            if (!ns || *ns < kZoomSteps[0] || *ns > kZoomSteps[kZoomStepCount - 1])
                return base::failure(
                    "--zoom takes the time a column covers, from 1us to 10s, "
                    "such as 2ms, not '" +
                    zoom.value.value_or("") + "'");
            options.zoomStep = zoomStepFor(*ns);
            continue;
        }
        if (word.size() > 1 && word.front() == '-')
            return base::failure("unknown option '" + word + "'");
        if (fileSeen) return base::failure("one record at a time: '" + word + "' is a second");
        options.file = word;
        fileSeen = true;
    }
    return options;
}

std::string usage() {
    return "usage: quorin-view [--zoom TIME] [--history SIZE] [RECORD]\n"
           "\n"
           "Shows a quorin-watch record (--format jsonl or vcd) as five lanes in the\n"
           "terminal, the lines' levels against time, live while the record grows: from\n"
           "RECORD, a file (also one still being written), or from standard input when\n"
           "RECORD is - or left out:\n"
           "  quorin-watch --period 0 --format jsonl | quorin-view\n"
           "\n"
           "  --zoom TIME     the time a column covers at the start, 1us to 10s\n"
           "                  (default 1ms)\n"
           "  --history SIZE  the most memory the record's states may take, 1M to 64G\n"
           "                  (default 256M, about 50 million changes); the oldest are\n"
           "                  forgotten past it\n"
           "  --help          this text\n"
           "  --version       the program's version\n"
           "\n"
           "Keys: q or Ctrl-C quits; space pauses or follows again (the newest time at the\n"
           "right edge); + and - zoom, z fits the whole record; left and right move the\n"
           "cursor a column, PgUp and PgDn pan half a screen; up and down pick the line the\n"
           "cursor measures (its pulse's width and its frequency), n and N move the cursor\n"
           "to its next and previous edge; Home goes to the start, End follows.\n"
           "\n"
           "Exit status: 0 when quit, 1 when the record cannot be read (the reason on\n"
           "standard error once the screen is restored), 2 for a bad argument or a terminal\n"
           "that cannot draw (not a terminal, TERM=dumb).\n";
}

}  // namespace view
