/*
 * Connects links, device facts, the clipboard and file export to the page's JavaScript. The C++
 * methods copy their string views into terminated strings, call an EM_JS function and turn its
 * result into a C++ value; strings coming back are on the malloc heap and must be freed here. Most
 * calls answer at once, but a clipboard read finishes later: its callback waits in PendingReads
 * under a number until the page calls tavelon_web_clipboard_read with it. The clipboard functions
 * share Module.tavelonClipboard, so tavelon_clipboard_setup has to run before them.
 */
#include "platform/web/web_services.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>

#include "platform/log.h"
#include "platform/service.h"

namespace platform {
namespace {

EM_JS(int, tavelon_open_window, (const char* url), {
  // noopener: the opened page gets no handle on the game's page.
  var w = window.open(UTF8ToString(url), '_blank', 'noopener');
  // With noopener the browser returns null even when it opened the page.
  return 1;
});

EM_JS(char*, tavelon_navigator_language, (), {
  var l = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
  return allocateUTF8(l);
});

EM_JS(char*, tavelon_navigator_platform, (), {
  var p = (navigator.userAgentData && navigator.userAgentData.platform) || navigator.platform || 'Web';
  return allocateUTF8(p + ' (browser)');
});

// A stored identifier is used only if it is exactly 32 lower-case hex digits; anything else is
// replaced. Where storage is refused a new one is made on each call, and only WebDevice's id_
// keeps it steady.
EM_JS(char*, tavelon_browser_id, (), {
  var key = 'tavelon.device';
  var id = null;
  try { id = localStorage.getItem(key); } catch (e) {}
  if (!id || !/^[0-9a-f]{32}$/.test(id)) {
    var b = new Uint8Array(16);
    crypto.getRandomValues(b);
    // Adding 256 keeps the leading zero of small bytes: 10 becomes 266, "10a" in hex, and without
    // its first digit "0a". Sixteen bytes thus always give 32 digits.
    id = Array.prototype.map.call(b, function(x) { return (x + 256).toString(16).substring(1); }).join('');
    try { localStorage.setItem(key, id); } catch (e) {}
  }
  return allocateUTF8(id);
});

// Runs its body once per page, so that the paste listener is not added again and the remembered
// text is not lost; later calls return at the first line.
EM_JS(void, tavelon_clipboard_setup, (), {
  if (Module.tavelonClipboard) return;
  var C = Module.tavelonClipboard = {text: ''};
  document.addEventListener('paste', function(e) {
    var t = e.clipboardData && e.clipboardData.getData('text/plain');
    if (t) C.text = t;
  });
  // The copy command of older browsers: works inside a touch, from a selected text field.
  C.legacy = function(text) {
    var el = document.createElement('textarea');
    el.value = text;
    el.setAttribute('readonly', '');
    el.style.cssText = 'position:fixed;left:0;top:0;opacity:0;pointer-events:none;';
    // The field must be in the document to be selected, which is why it is hidden by opacity and
    // not by display.
    document.body.appendChild(el);
    el.select();
    var ok = false;
    try { ok = document.execCommand('copy'); } catch (e) {}
    document.body.removeChild(el);
    return ok;
  };
});

EM_JS(int, tavelon_clipboard_write, (const char* utf8), {
  var C = Module.tavelonClipboard, text = UTF8ToString(utf8);
  C.text = text;
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(text).catch(function(e) {
      if (!C.legacy(text)) console.warn('clipboard: the text was not copied (' + e + ')');
    });
    // The browser's promise is still open here: 1 means the text was handed over, not that it was
    // copied. A later refusal tries the older command and, if that fails too, only warns on the
    // console.
    return 1;
  }
  return C.legacy(text) ? 1 : 0;
});

EM_JS(char*, tavelon_clipboard_read, (), {
  var C = Module.tavelonClipboard;
  if (navigator.clipboard && navigator.clipboard.readText) {
    // The answer arrives after this function has returned, so it can only serve the next call; the
    // text returned below is the one known before.
    navigator.clipboard.readText().then(function(t) { C.text = t; }, function(e) {
      console.warn('clipboard: not readable (' + e + ')');
    });
  }
  return allocateUTF8(C.text);
});

// Asks the browser for the clipboard's text; the answer comes to tavelon_web_clipboard_read.
EM_JS(void, tavelon_clipboard_read_async, (int id), {
  var C = Module.tavelonClipboard;
  var answer = function(ok, text) { Module.ccall('tavelon_web_clipboard_read', null, ['number', 'number', 'string'], [id, ok, text]); };
  if (!navigator.clipboard || !navigator.clipboard.readText) {
    // Nothing to ask: what was pasted into the page is all there is.
    if (C.text) answer(1, C.text); else answer(0, 'this browser lets no page read the clipboard');
    return;
  }
  navigator.clipboard.readText().then(function(t) { C.text = t; answer(1, t); },
                                      function(e) { answer(0, String(e && e.name ? e.name + ': ' + e.message : e)); });
});

// A download of the text as a file, or the share sheet where the browser has one for files (a
// phone's): the player then picks where it goes. A share the player cancels is not downloaded.
EM_JS(char*, tavelon_offer_file, (const char* name, const char* text, const char* mime), {
  try {
    var n = UTF8ToString(name), type = UTF8ToString(mime);
    var blob = new Blob([UTF8ToString(text)], {type: type});
    var download = function() {
      var url = URL.createObjectURL(blob), a = document.createElement('a');
      a.href = url;
      a.download = n;
      a.style.display = 'none';
      document.body.appendChild(a);
      a.click();
      document.body.removeChild(a);
      // The browser may still be reading the blob after the click returns, so the address is kept
      // for a minute before its memory is given up.
      setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
    };
    var file = typeof File === 'function' ? new File([blob], n, {type: type}) : null;
    if (file && navigator.share && navigator.canShare && navigator.canShare({files: [file]})) {
      navigator.share({files: [file], title: n}).catch(function(e) {
        // AbortError is the player closing the share sheet. Any other failure falls back to the
        // download.
        if (!e || e.name !== 'AbortError') download();
      });
    } else {
      download();
    }
    // Null means the download or share was begun. What the share sheet reports later never reaches
    // the caller.
    return 0;
  } catch (e) {
    return allocateUTF8(String(e && e.name ? e.name + ': ' + e.message : e));
  }
});

// Callbacks of clipboard reads still under way, by the number that went to the page with the
// request.
std::map<int, Clipboard::ReadDone>& PendingReads() {
  static std::map<int, Clipboard::ReadDone> reads;
  return reads;
}

std::string Take(char* s) {
  std::string out = s ? s : "";
  free(s);
  return out;
}

}  // namespace

bool WebLinkHandler::OpenLink(std::string_view url) {
  const LinkKind kind = ClassifyLink(url);
  if (kind != LinkKind::Web && kind != LinkKind::Mail) {
    // The address is cut to 80 bytes for the log.
    Log("link refused: {} ({})", kind == LinkKind::Market ? "store link" : "not a web or mail link",
        url.substr(0, std::min<size_t>(url.size(), 80)));
    return false;
  }
  return tavelon_open_window(std::string(url).c_str()) != 0;
}

std::string WebDevice::SystemLanguage() { return LanguageNameOfLocale(Take(tavelon_navigator_language())); }

std::string WebDevice::DeviceModel() { return "Browser"; }

std::string WebDevice::OperatingSystem() { return Take(tavelon_navigator_platform()); }

std::string WebDevice::DeviceIdentifier() {
  // Asked of the page once per object, then answered from id_.
  if (id_.empty()) id_ = Take(tavelon_browser_id());
  return id_;
}

Device& CurrentDevice() {
  if (Device* d = Service<Device>::TryGet()) return *d;
  static WebDevice browser;
  return browser;
}

bool WebClipboard::SetText(std::string_view text) {
  tavelon_clipboard_setup();
  return tavelon_clipboard_write(std::string(text).c_str()) != 0;
}

std::string WebClipboard::GetText() {
  tavelon_clipboard_setup();
  return Take(tavelon_clipboard_read());
}

void WebClipboard::ReadText(ReadDone done) {
  tavelon_clipboard_setup();
  static int next = 1;
  const int id = next++;
  // Stored before asking, because without the clipboard API the page answers inside the call below
  // and the callback must already be found.
  PendingReads()[id] = std::move(done);
  tavelon_clipboard_read_async(id);
}

bool WebFileOffer::Offer(std::string_view name, std::string_view text, std::string_view mimeType, std::string* why) {
  char* error = tavelon_offer_file(std::string(name).c_str(), std::string(text).c_str(), std::string(mimeType).c_str());
  if (!error) return true;
  if (why) *why = Take(error);
  return false;
}

}  // namespace platform

// Called by name from the page's script, hence the C linkage and EMSCRIPTEN_KEEPALIVE. An unknown
// number is ignored.
extern "C" EMSCRIPTEN_KEEPALIVE void tavelon_web_clipboard_read(int id, int ok, const char* text) {
  auto& reads = platform::PendingReads();
  auto it = reads.find(id);
  if (it == reads.end()) return;
  platform::Clipboard::ReadDone done = std::move(it->second);
  // Removed before it is called, so each request is answered at most once and the callback may
  // start another read.
  reads.erase(it);
  if (ok)
    done(std::string(text ? text : ""), {});
  else
    done(std::nullopt, text ? text : "");
}
