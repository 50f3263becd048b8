// Text from outside (a document, a file name, a URL, a server's answer) made
// safe to put in a message on a terminal: control characters are shown escaped.
#pragma once

#include <string>
#include <string_view>

namespace vantle {

// `text` with every control character written out instead of sent: carriage
// return as "\r", other C0 characters, DEL and bytes that are not well-formed
// UTF-8 as "\xNN", C1 characters as "\u00NN". Tab and line feed stay, and so does
// printable text, non-ASCII UTF-8 included. A crafted name can then neither
// move the cursor nor rewrite what the terminal already shows.
std::string EscapeControls(std::string_view text);

// As EscapeControls, and tab and line feed too ("\t", "\n"): for outside text
// quoted inside one line of a message, which must stay one line, so that a
// crafted value cannot print lines of its own below it.
std::string EscapeQuoted(std::string_view text);

}  // namespace vantle
