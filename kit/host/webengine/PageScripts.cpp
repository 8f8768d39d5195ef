// Runs inside the browser engine's page processes (the engine loads it from the folder
// PageEngine names): it runs the app's scripts in a page's top document and hands back their
// answers cut to WebEngine::kLongestAnswer bytes. The page decides what its functions answer;
// an answer of millions of characters cut here never crosses to the app, where carrying it whole
// held the window for seconds while the app waited for it. The answer is cut before it is made a
// C string (making a string of millions of characters one took a tenth of a second and more), by
// the document's own string functions as they were before any of its scripts ran: what a page does
// to them later takes no part in the cut. Nothing here goes through the page's script policy: the
// script is the app's, not the page's.
//
// This module is loaded by the engine's own programs, so it is built without the sanitizers (their
// runtime is not in those programs) and uses nothing of the kit but the bound its header names.

#include "kit/host/webengine/PageScripts.h"
#include "kit/web/WebEngine.h"

#include <webkit/webkit-web-process-extension.h>

#include <string>

namespace {

// The cut, made in each new document of a page's top frame before its scripts run, from the
// functions the document then has. Kept on the page for its shown document alone.
constexpr const char* kCutMaker =
    "(function (S, slice, apply) {"
    "  return function (value, most) { return apply(slice, S(value), [0, most]); };"
    "})(String, String.prototype.slice, Reflect.apply)";
constexpr const char* kCutKey = "pellak-cut";

void onWindowCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame)) {
        return;
    }
    JSCContext* context = webkit_frame_get_js_context(frame);
    JSCValue* cut = context ? jsc_context_evaluate(context, kCutMaker, -1) : nullptr;
    if (cut && !jsc_value_is_function(cut)) {
        g_clear_object(&cut);
    }
    if (context) {
        jsc_context_clear_exception(context);
        g_object_unref(context);
    }
    // The last document's cut, and with it that document, goes.
    g_object_set_data_full(G_OBJECT(page), kCutKey, cut, cut ? g_object_unref : nullptr);
}

// The value's string, cut to the answer's bound: by the document's cut when it has one (made for
// this very document), else whole and cut afterwards.
std::string cutString(WebKitWebPage* page, JSCContext* context, JSCValue* value) {
    auto* cut = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(page), kCutKey));
    JSCValue* shown = value;
    if (cut && jsc_value_get_context(cut) == context) {
        shown = jsc_value_function_call(cut, JSC_TYPE_VALUE, value, G_TYPE_UINT,
                                        static_cast<guint>(kit::WebEngine::kLongestAnswer), G_TYPE_NONE);
    }
    std::string answer;
    if (shown && !jsc_context_get_exception(context)) {
        char* text = jsc_value_to_string(shown);
        if (text && !jsc_context_get_exception(context)) {
            answer = kit::WebEngine::cutAnswer(text);
        }
        g_free(text);
    }
    if (shown && shown != value) {
        g_object_unref(shown);
    }
    return answer;
}

// The string value of the script's last expression in the page's top document, cut; "" when it
// has none, throws or is undefined or null. Making the value a string may run the page's own
// code (its toString), in its own process as any of its functions.
std::string answerIn(WebKitWebPage* page, const std::string& script) {
    // The engine runs a page's top document in the process the page was made in.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    WebKitFrame* frame = webkit_web_page_get_main_frame(page);
    G_GNUC_END_IGNORE_DEPRECATIONS
    JSCContext* context = frame ? webkit_frame_get_js_context(frame) : nullptr;
    if (!context) {
        return {};
    }
    std::string answer;
    JSCValue* value = jsc_context_evaluate(context, script.data(), static_cast<gssize>(script.size()));
    if (value && !jsc_context_get_exception(context) && !jsc_value_is_undefined(value) &&
        !jsc_value_is_null(value)) {
        answer = cutString(page, context, value);
    }
    // What the script threw stays with neither the page nor the next script.
    jsc_context_clear_exception(context);
    if (value) {
        g_object_unref(value);
    }
    g_object_unref(context);
    return answer;
}

gboolean onMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), kit::host::kPageScriptMessage) != 0) {
        return FALSE;
    }
    const std::string script = kit::host::pageScriptBytes(webkit_user_message_get_parameters(message));
    const std::string answer = answerIn(page, script);
    webkit_user_message_send_reply(
        message, webkit_user_message_new(kit::host::kPageScriptMessage, kit::host::pageScriptBytes(answer)));
    return TRUE;
}

void onPageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(onMessage), nullptr);
}

} // namespace

extern "C" G_MODULE_EXPORT void
webkit_web_process_extension_initialize(WebKitWebProcessExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(onWindowCleared),
                     nullptr);
}
