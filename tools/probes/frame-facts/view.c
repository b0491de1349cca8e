/* The frame-facts probe: one view, pages from two loopback origins, a content rule list that blocks
 * child-frame documents of "/door/login", and an extension (extension.c) that wraps window.open and
 * alert in every frame and reports them, its frames and its requests. Prints every event in order. */
#include <gtk/gtk.h>
#include <webkit/webkit.h>
#include <libsoup/soup.h>
#include <stdio.h>
/* Two loopback servers feed one view, and each callback writes a numbered, timed line through LOG.
   Startup is a chain: main starts compiling the rule list, saved() attaches it, and only then is
   the first page loaded, so the rules apply from the first navigation. The pages then act on their
   own timers, and the main loop stops after six seconds. The ports and mode are globals because
   page() builds its text from them on each request. */
static int seq = 0;
static guint portA, portB;
static GMainLoop *loop;
static gint64 t0;
/* Monotonic time is in microseconds, so a difference of 1500000 prints as 1.500. The do/while
   wrapper makes the macro act as one statement, and the flush keeps lines already written if the
   run is cut short. */
#define LOG(...) do { printf("%3d %6.3f ", ++seq, (g_get_monotonic_time()-t0)/1e6); printf(__VA_ARGS__); printf("\n"); fflush(stdout);} while(0)
/* "top2" and "noauto" are looked for anywhere in the string, so "top2-noauto" turns on both.
   "mainsignin" must be the whole argument. */
static const char *mode;
/* Returns a string the caller must free or hand on. NULL asks the caller for a redirect instead of
   a body. */
static char *page(const char *path, guint port) {
  /* The calls come from timers, with no user gesture behind them. The top page acts at 1.5 and 1.7
     seconds, between the child's steps at 0.5 and 2.5, which keeps their log lines apart. The
     optional move of the main frame comes last, at 3.5. */
  if (!strcmp(path, "/top")) return g_strdup_printf(
    "<body>top<iframe id=c src='http://localhost:%u/child'></iframe><script>"
    "setTimeout(()=>{ window.open('http://127.0.0.1:%u/popup-top-timer'); }, 1500);"
    "setTimeout(()=>{ alert('top-alert'); }, 1700);"
    "%s"
    "</script>", portB, portA, !strcmp(mode, "mainsignin") ? "setTimeout(()=>{ location.href='/door/login?main=1'; }, 3500);" : "");
  /* Tries window.open, the same call through a newly added blank frame, a _blank link and a _blank
     form. If the blank frame's calls throw, the error text is put into the address of another
     window.open, so it shows up in the log. The last timer sends this frame to an address the rule
     list matches. */
  if (!strcmp(path, "/child")) return g_strdup_printf(
    "<body>child<form id=f target=_blank action='http://localhost:%u/form-popup'></form><script>"
    "setTimeout(()=>{ window.open('http://localhost:%u/popup-child');"
    " alert('child-alert');"
    " try { const f=document.createElement('iframe'); document.body.append(f); f.contentWindow.alert('blank-alert'); f.contentWindow.open('http://localhost:%u/popup-blank'); } catch(e) { window.open('http://localhost:1/exc?'+encodeURIComponent(e)); }"
    " const a=document.createElement('a'); a.href='http://localhost:%u/link-popup'; a.target='_blank'; document.body.append(a); a.click();"
    " document.getElementById('f').submit();"
    "}, 500);"
    "setTimeout(()=>{ location.href='http://127.0.0.1:%u/door/login?child=1'; }, 2500);"
    "</script>", portB, portB, portB, portB, portA);
  if (!strcmp(path, "/redir")) return NULL;
  /* The frames reach the login path through a redirect, in different letter case and with an
     encoded letter: "%%6C" is printed as "%6C", which stands for "l". The fetch asks for the plain
     path, but not as a document. The alert text holds a line break, a double space and a non-ASCII
     letter to show how dialog text arrives. */
  if (!strcmp(path, "/top2")) return g_strdup_printf("<body>top2<iframe src='http://localhost:%u/redir'></iframe><iframe src='http://localhost:%u/plainframe'></iframe><iframe src='http://127.0.0.1:%u/DOOR/Login?x'></iframe><iframe src='http://127.0.0.1:%u/door/%%6Cogin'></iframe><script>fetch('/door/login?fetch=1'); alert('a\\nb  \\u00e9'); prompt('p?', 'def');</script>", portB, portB, portA, portA);
  return g_strdup("<p>plain</p>");
}
static void onreq(SoupServer *s, SoupServerMessage *m, const char *path, GHashTable *q, gpointer d) {
  GUri *u = soup_server_message_get_uri(m);
  LOG("SERVER %s %s:%d%s?%s", soup_server_message_get_method(m), g_uri_get_host(u), g_uri_get_port(u), path, g_uri_get_query(u) ? g_uri_get_query(u) : "");
  char *b = page(path, GPOINTER_TO_UINT(d));
  /* Whichever server was asked, the redirect leads to the first one, so a frame from the second
     changes origin on the way. */
  if (!b) { char *loc = g_strdup_printf("http://127.0.0.1:%u/door/login?redirected=1", portA); soup_server_message_set_redirect(m, 302, loc); g_free(loc); return; }
  soup_server_message_set_status(m, 200, NULL);
  /* SOUP_MEMORY_TAKE hands b to libsoup, which frees it, so it must not be freed here. */
  soup_server_message_set_response(m, "text/html", SOUP_MEMORY_TAKE, b, strlen(b));
}
/* Port 0 lets the system choose, and the real port is read back from the server's address list. */
static guint listen_(SoupServer *s) {
  soup_server_listen_local(s, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, NULL);
  GSList *l = soup_server_get_uris(s); return g_uri_get_port(l->data);
}
/* Response decisions are a different class from the navigation and new-window ones, so they are
   handled before the cast below. FALSE leaves each decision to WebKit's default, so this only
   observes. */
static gboolean decide(WebKitWebView *v, WebKitPolicyDecision *d, WebKitPolicyDecisionType t, gpointer u) {
  if (t == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    WebKitResponsePolicyDecision *r = WEBKIT_RESPONSE_POLICY_DECISION(d);
    LOG("RESPONSE %s main=%d", webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(r)), webkit_response_policy_decision_is_main_frame_main_resource(r));
    return FALSE;
  }
  WebKitNavigationAction *a = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d));
  LOG("%s %s gesture=%d type=%d", t == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ? "NAV" : "NEWWIN", webkit_uri_request_get_uri(webkit_navigation_action_get_request(a)), webkit_navigation_action_is_user_gesture(a), webkit_navigation_action_get_navigation_type(a));
  return FALSE;
}
/* Returning NULL refuses the new view, so a popup is logged here but its address is not loaded. */
static GtkWidget *create(WebKitWebView *v, WebKitNavigationAction *a, gpointer u) {
  LOG("CREATE %s gesture=%d type=%d", webkit_uri_request_get_uri(webkit_navigation_action_get_request(a)), webkit_navigation_action_is_user_gesture(a), webkit_navigation_action_get_navigation_type(a));
  return NULL;
}
/* Releases the reference taken in dialog(). Closing is what lets the page's script go on after
   alert or prompt. */
static gboolean closedlg(gpointer d) { webkit_script_dialog_close(d); webkit_script_dialog_unref(d); return FALSE; }
static gboolean dialog(WebKitWebView *v, WebKitScriptDialog *d, gpointer u) {
  /* Only a prompt, type 2, has a default text, so the getter is called for that type alone. */
  LOG("DIALOG type=%d [%s] default=[%s]", webkit_script_dialog_get_dialog_type(d), webkit_script_dialog_get_message(d), webkit_script_dialog_get_dialog_type(d) == 2 ? webkit_script_dialog_prompt_get_default_text(d) : "");
  /* The extra reference keeps the dialog open after this handler returns. TRUE suppresses WebKit's
     own dialog, and the idle callback closes this one without anyone at the screen. */
  webkit_script_dialog_ref(d); g_idle_add(closedlg, d); return TRUE;
}
/* Expects a single string as the payload, which is what the extension's send() packs. */
static gboolean msg(WebKitWebView *v, WebKitUserMessage *m, gpointer u) {
  LOG("MSG %s", g_variant_get_string(webkit_user_message_get_parameters(m), NULL)); return TRUE;
}
static gboolean failed(WebKitWebView *v, WebKitLoadEvent e, char *uri, GError *err, gpointer u) {
  LOG("LOAD-FAILED %s %s %d %s", uri, g_quark_to_string(err->domain), err->code, err->message); return FALSE;
}
static void changed(WebKitWebView *v, WebKitLoadEvent e, gpointer u) { LOG("LOAD %d %s", e, webkit_web_view_get_uri(v)); }
static void term(WebKitWebView *v, int r, gpointer u) { LOG("TERMINATED %d", r); }
static gboolean quit(gpointer u) { g_main_loop_quit(loop); return FALSE; }
static WebKitWebView *view;
/* Runs from the main loop when the rule list is compiled. If that fails, the error is logged and
   the page is still loaded, so check the FILTER line before reading a missing block as a result. */
static void saved(GObject *s, GAsyncResult *r, gpointer u) {
  GError *e = NULL;
  WebKitUserContentFilter *f = webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(s), r, &e);
  LOG("FILTER compiled %p %s", f, e ? e->message : "");
  if (f) webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(view), f);
  char *start = g_strdup_printf("http://127.0.0.1:%u/%s", portA, strstr(mode, "top2") ? "top2" : "top");
  webkit_web_view_load_uri(view, start);
}
int main(int argc, char **argv) {
  mode = argc > 1 ? argv[1] : "";
  t0 = g_get_monotonic_time();
  gtk_init();
  SoupServer *a = soup_server_new(NULL, NULL), *b = soup_server_new(NULL, NULL);
  /* Both ports must be known before the first page is built, since pages on one server link to the
     other. */
  portA = listen_(a); portB = listen_(b);
  soup_server_add_handler(a, NULL, onreq, GUINT_TO_POINTER(portA), NULL);
  soup_server_add_handler(b, NULL, onreq, GUINT_TO_POINTER(portB), NULL);
  /* PROBE_DIR must be set: the extension is loaded from one subfolder and compiled rule lists are
     kept in the other. */
  char *dir = g_build_filename(g_getenv("PROBE_DIR"), "extension", NULL);
  char *filters = g_build_filename(g_getenv("PROBE_DIR"), "filters", NULL);
  WebKitWebContext *ctx = webkit_web_context_new();
  /* The folder and the sandbox entry have to be set before a web process starts. Without the
     entry, a sandboxed process might not be able to read the extension; TRUE makes the access
     read-only. */
  webkit_web_context_set_web_process_extensions_directory(ctx, dir);
  webkit_web_context_add_path_to_sandbox(ctx, dir, TRUE);
  WebKitSettings *st = webkit_settings_new();
  webkit_settings_set_javascript_can_open_windows_automatically(st, strstr(mode, "noauto") ? FALSE : TRUE);
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx, "settings", st, NULL));
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide), NULL);
  g_signal_connect(view, "create", G_CALLBACK(create), NULL);
  g_signal_connect(view, "script-dialog", G_CALLBACK(dialog), NULL);
  g_signal_connect(view, "user-message-received", G_CALLBACK(msg), NULL);
  g_signal_connect(view, "load-failed", G_CALLBACK(failed), NULL);
  g_signal_connect(view, "load-changed", G_CALLBACK(changed), NULL);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(term), NULL);
  GtkWidget *w = gtk_window_new(); gtk_window_set_child(GTK_WINDOW(w), GTK_WIDGET(view)); gtk_window_present(GTK_WINDOW(w));
  WebKitUserContentFilterStore *store = webkit_user_content_filter_store_new(filters);
  /* All three conditions must hold. A main-frame load of /door/login?main=1 fails the child-frame
     one, and a fetch of the same path fails the document one. */
  const char *rules = "[{\"trigger\":{\"url-filter\":\"/door/login\",\"load-context\":[\"child-frame\"],\"resource-type\":[\"document\"]},\"action\":{\"type\":\"block\"}}]";
  /* The bytes are not copied, which works because the rules are a string literal that lasts for
     the whole program. */
  GBytes *bytes = g_bytes_new_static(rules, strlen(rules));
  LOG("FILTER compiling");
  /* Asynchronous: saved() is called once the loop below is running, so creating the loop
     afterwards is early enough. */
  webkit_user_content_filter_store_save(store, "doors", bytes, NULL, saved, NULL);
  loop = g_main_loop_new(NULL, FALSE);
  /* Six seconds leaves room for the latest page timer, at 3.5 seconds after its page's script
     runs. */
  g_timeout_add_seconds(6, quit, NULL);
  g_main_loop_run(loop);
  return 0;
}
