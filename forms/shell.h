#pragma once

#include <QUrl>

#include <functional>

// The desktop's "open this address" service, replaceable so that tests never
// start a browser.
namespace shell {

// True when something (a browser) took the address.
using UrlOpener = std::function<bool(const QUrl& url)>;

// Returns the previous opener; without one (the start) the desktop's xdg-open opens addresses.
UrlOpener SetUrlOpener(UrlOpener opener);

// Opens the address. `failed` runs when it did not open: at once when the
// opener refuses it or xdg-open cannot be started, later when xdg-open ends
// with an error, as it does on a desktop without a browser.
void OpenUrl(const QUrl& url, const std::function<void()>& failed);

}  // namespace shell
