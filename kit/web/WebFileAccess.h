#pragma once
// kit::WebFileAccess: which files web views may show. A "file:" address opens only a regular file
// inside the one folder the app names (its page package), judged after every link on its path is
// followed: no folder listing, no file elsewhere, nothing reached through "..", an escape, a NUL
// or a link that leads out. Until a folder is named, no "file:" address opens. Addresses of other
// schemes are not judged here.
//
// kit::WebView applies it to every load and every navigation a page makes, whichever engine runs
// the pages.

#include <functional>
#include <optional>
#include <string>

namespace kit::WebFileAccess {

// The folder whose files web views may show, asked at each check (the app's folders follow its
// sandbox); an empty function names none.
void setFolder(std::function<std::string()> folder);

// The folder as named now, or nothing when none is.
std::optional<std::string> folder();

// True when the address has the "file" scheme (any letter case).
bool isFileAddress(const std::string& url);

// The real path of the file a "file:" address names, when a web view may show it: a regular file
// inside the folder. Nothing for any other address.
std::optional<std::string> allowedFile(const std::string& url);

} // namespace kit::WebFileAccess
