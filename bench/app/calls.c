/* The engine's floor with call windows: what the call windows' way of using the engine costs, with
 * and without their own web process.
 *
 *   calls [--proxy URL] [--leaf LEAF.pem --host HOST ...] [--related] MAIN_URL CALL_URL ...
 *
 * One main window (1280 x 820) on MAIN_URL, then one call window (1100 x 720) per CALL_URL, every
 * view on the default network session. A call view is set up as the app's: its own settings (WebRTC
 * and media streams on, the engine's fake camera and microphone, no user gesture for media, timers
 * at full rate while hidden) and its own user content manager; camera and microphone are granted.
 * Without --related every call view gets a web process of its own; with it, each is made with
 * `related-view` set to the main view and shares the main view's process. */

#include <gtk/gtk.h>
#include <webkit/webkit.h>

typedef struct {
  const char *proxy;
  const char *leaf;
  GPtrArray *hosts;
  GPtrArray *urls;
  gboolean related;
} Options;

static void reach_standin(WebKitNetworkSession *session, const Options *options) {
  if (options->proxy) {
    WebKitNetworkProxySettings *proxy = webkit_network_proxy_settings_new(options->proxy, NULL);
    webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
  }
  if (!options->leaf)
    return;
  GError *error = NULL;
  GTlsCertificate *leaf = g_tls_certificate_new_from_file(options->leaf, &error);
  if (!leaf) {
    g_printerr("calls: %s\n", error->message);
    g_error_free(error);
    return;
  }
  for (guint i = 0; i < options->hosts->len; i++)
    webkit_network_session_allow_tls_certificate_for_host(session, leaf, g_ptr_array_index(options->hosts, i));
  g_object_unref(leaf);
}

static void set_feature(WebKitSettings *settings, const char *identifier, gboolean on) {
  WebKitFeatureList *features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); i++) {
    WebKitFeature *feature = webkit_feature_list_get(features, i);
    if (g_str_equal(webkit_feature_get_identifier(feature), identifier))
      webkit_settings_set_feature_enabled(settings, feature, on);
  }
  webkit_feature_list_unref(features);
}

static gboolean on_permission(WebKitWebView *view, WebKitPermissionRequest *request, gpointer unused) {
  (void)view;
  (void)unused;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request))
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  return TRUE;
}

static gboolean on_failed(WebKitWebView *view, WebKitLoadEvent event, char *uri, GError *error, gpointer unused) {
  (void)view; (void)event; (void)unused;
  g_printerr("calls: %s failed: %s\n", uri, error->message);
  return FALSE;
}

static void on_title(WebKitWebView *view, GParamSpec *spec, GtkWindow *window) {
  (void)spec;
  const char *title = webkit_web_view_get_title(view);
  gtk_window_set_title(window, title && *title ? title : "Calls");
}

static GtkWidget *show(GtkApplication *app, GtkWidget *view, int width, int height) {
  GtkWidget *window = gtk_application_window_new(app);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), window);
  gtk_window_set_child(GTK_WINDOW(window), view);
  gtk_window_present(GTK_WINDOW(window));
  return window;
}

static WebKitWebView *call_view(WebKitWebView *main_view, gboolean related) {
  WebKitSettings *settings = webkit_settings_new();
  webkit_settings_set_enable_webrtc(settings, TRUE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_user_agent_with_application_details(settings, "BrindlowMac", "1.0");
  set_feature(settings, "HiddenPageDOMTimerThrottling", FALSE);
  set_feature(settings, "HiddenPageCSSAnimationSuspension", FALSE);
  WebKitUserContentManager *content = webkit_user_content_manager_new();
  WebKitWebView *view;
  if (related)
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", main_view, "settings", settings,
                                        "user-content-manager", content, NULL));
  else
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", webkit_network_session_get_default(),
                                        "settings", settings, "user-content-manager", content, NULL));
  g_object_unref(content);
  g_object_unref(settings);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission), NULL);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_failed), NULL);
  return view;
}

static void on_activate(GtkApplication *app, const Options *options) {
  if (gtk_application_get_active_window(app))
    return;
  reach_standin(webkit_network_session_get_default(), options);
  GtkWidget *main_view = webkit_web_view_new();
  show(app, main_view, 1280, 820);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(main_view), g_ptr_array_index(options->urls, 0));
  for (guint i = 1; i < options->urls->len; i++) {
    WebKitWebView *view = call_view(WEBKIT_WEB_VIEW(main_view), options->related);
    show(app, GTK_WIDGET(view), 1100, 720);
    webkit_web_view_load_uri(view, g_ptr_array_index(options->urls, i));
  }
}

int main(int argc, char **argv) {
  Options options = {.hosts = g_ptr_array_new(), .urls = g_ptr_array_new()};
  for (int i = 1; i < argc; i++) {
    if (g_str_equal(argv[i], "--proxy") && i + 1 < argc)
      options.proxy = argv[++i];
    else if (g_str_equal(argv[i], "--leaf") && i + 1 < argc)
      options.leaf = argv[++i];
    else if (g_str_equal(argv[i], "--host") && i + 1 < argc)
      g_ptr_array_add(options.hosts, argv[++i]);
    else if (g_str_equal(argv[i], "--related"))
      options.related = TRUE;
    else
      g_ptr_array_add(options.urls, argv[i]);
  }
  if (options.urls->len == 0) {
    g_printerr("usage: calls [--proxy URL] [--leaf PEM --host HOST ...] [--related] MAIN_URL CALL_URL ...\n");
    return 2;
  }
  GtkApplication *app = gtk_application_new("org.brindlow.Calls", G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &options);
  int status = g_application_run(G_APPLICATION(app), 1, argv);
  g_object_unref(app);
  g_ptr_array_free(options.hosts, TRUE);
  g_ptr_array_free(options.urls, TRUE);
  return status;
}
