/* The frame-facts probe's web process extension: reports each frame's window object (main or not,
 * address, origin read in an isolated world), wraps window.open and alert to report each call with
 * the frame's origin before the engine's own request, and reports every request about to be sent. */
#include <webkit/webkit-web-process-extension.h>
#include <stdio.h>
/* Once loaded, the extension hooks the default script world and every new page. Each time a
   frame's window object is cleared, it reads the origin in a separate world and then installs the
   wrappers in the page's own world. All reports leave through send() as "probe" user messages to
   the view that owns the page. The two globals are set before the signals are connected, because
   the handlers depend on them. */
static WebKitScriptWorld *lookout;
static WebKitWebProcessExtension *ext;
/* Carries the page id into the JavaScript reporter, which can be called long after cleared() has
   returned. */
typedef struct { guint64 page; } B;
/* Looks the page up by id each time, so a report for a page that is gone is dropped. No reply is
   awaited. */
static void send(guint64 pageid, const char *text) {
  WebKitWebPage *page = webkit_web_process_extension_get_page(ext, pageid);
  if (!page) return;
  webkit_web_page_send_message_to_view(page, webkit_user_message_new("probe", g_variant_new_string(text)), NULL, NULL, NULL);
}
static void report(const char *text, gpointer data) { send(((B*)data)->page, text); }
/* Evaluates to a function that takes the reporter. It describes the existing alert property before
   replacing it. The replacements can be neither reassigned nor redefined by the page, and they
   pass this and the arguments on to the saved originals. */
static const char *wrap =
 "(function(report){ const oa = window.alert; const oo = window.open;\n"
 " const d = Object.getOwnPropertyDescriptor(window, 'alert'); report('desc-alert:' + (d ? ('own configurable=' + d.configurable + ' writable=' + d.writable) : 'none'));\n"
 " report('ua:' + (typeof navigator.userActivation));\n"
 " Object.defineProperty(window, 'alert', {value: function(m){ report('alert-from:' + self.origin + ':' + m); return oa.call(this, m); }, configurable:false, writable:false});\n"
 " Object.defineProperty(window, 'open', {value: function(u, ...r){ report('open-from:' + self.origin + ':' + u + ':active=' + (navigator.userActivation ? navigator.userActivation.isActive : 'x')); return oo.call(this, u, ...r); }, configurable:false, writable:false});\n"
 "})";
static void cleared(WebKitScriptWorld *world, WebKitWebPage *page, WebKitFrame *frame, gpointer u) {
  JSCContext *ctx = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCContext *lk = webkit_frame_get_js_context_for_script_world(frame, lookout);
  JSCValue *o = jsc_context_evaluate(lk, "self.origin", -1);
  char *os = jsc_value_to_string(o);
  /* Text beyond 1023 bytes is cut off, so a very long address can lose the origin that follows it. */
  char buf[1024]; snprintf(buf, sizeof buf, "woc|%s|%s|%s", webkit_frame_is_main_frame(frame) ? "main" : "sub", webkit_frame_get_uri(frame) ? webkit_frame_get_uri(frame) : "(null)", os);
  send(webkit_web_page_get_id(page), buf);
  B *b = g_new0(B, 1); b->page = webkit_web_page_get_id(page);
  /* The function object owns b and frees it with g_free when it is itself destroyed. */
  JSCValue *fn = jsc_value_new_function(ctx, "report", G_CALLBACK(report), b, g_free, G_TYPE_NONE, 1, G_TYPE_STRING);
  JSCValue *w = jsc_context_evaluate(ctx, wrap, -1);
  JSCValue *r = jsc_value_function_call(w, JSC_TYPE_VALUE, fn, G_TYPE_NONE);
  /* An exception stays set on the context until cleared, so it is reported and then removed before
     the page's scripts run. */
  JSCException *e = jsc_context_get_exception(ctx);
  if (e) { snprintf(buf, sizeof buf, "exc|%s", jsc_exception_get_message(e)); send(webkit_web_page_get_id(page), buf); jsc_context_clear_exception(ctx);}
  g_free(os);
}
/* redir is set only when the request follows a redirect. FALSE lets the request go ahead
   unchanged. */
static gboolean sendreq(WebKitWebPage *page, WebKitURIRequest *req, WebKitURIResponse *redir, gpointer u) {
  char buf[1024]; snprintf(buf, sizeof buf, "send-request|%s|pageuri=%s|redir=%d", webkit_uri_request_get_uri(req), webkit_web_page_get_uri(page), redir != NULL);
  send(webkit_web_page_get_id(page), buf);
  return FALSE;
}
static void created(WebKitWebProcessExtension *e, WebKitWebPage *page, gpointer u) {
  g_signal_connect(page, "send-request", G_CALLBACK(sendreq), NULL);
}
G_MODULE_EXPORT void webkit_web_process_extension_initialize(WebKitWebProcessExtension *e) {
  ext = e; lookout = webkit_script_world_new_with_name("probe-lookout");
  /* Connecting on the default world covers the window object that page scripts see, so the
     wrappers are in place before those scripts run. */
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(cleared), NULL);
  g_signal_connect(e, "page-created", G_CALLBACK(created), NULL);
}
