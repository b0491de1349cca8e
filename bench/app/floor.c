/* The engine's floor: the least a GTK 4 window with one WebKitGTK 6.0 view can cost on a page.
 *
 *   floor [--proxy http://127.0.0.1:PORT] [--leaf LEAF.pem --host HOST ...] URL
 *
 * The window matches the app's (1280 x 820, the default persistent network session); --proxy and
 * --leaf reach the stand-in web app the way the demo build does: through its proxy, trusting its
 * leaf certificate for each --host. Nothing else: no message handlers, no polling, no menus. */

#include <gtk/gtk.h>
#include <webkit/webkit.h>

typedef struct {
  const char *url;
  const char *proxy;
  const char *leaf;
  GPtrArray *hosts;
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
    g_printerr("floor: %s\n", error->message);
    g_error_free(error);
    return;
  }
  for (guint i = 0; i < options->hosts->len; i++)
    webkit_network_session_allow_tls_certificate_for_host(session, leaf, g_ptr_array_index(options->hosts, i));
  g_object_unref(leaf);
}

static void on_title(WebKitWebView *view, GParamSpec *spec, GtkWindow *window) {
  (void)spec;
  const char *title = webkit_web_view_get_title(view);
  gtk_window_set_title(window, title && *title ? title : "Floor");
}

static void on_activate(GtkApplication *app, const Options *options) {
  GtkWindow *existing = gtk_application_get_active_window(app);
  if (existing) {
    gtk_window_present(existing);
    return;
  }
  reach_standin(webkit_network_session_get_default(), options);
  GtkWidget *window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "Floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  GtkWidget *view = webkit_web_view_new();
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), window);
  gtk_window_set_child(GTK_WINDOW(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), options->url);
  gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char **argv) {
  Options options = {.hosts = g_ptr_array_new()};
  for (int i = 1; i < argc; i++) {
    if (g_str_equal(argv[i], "--proxy") && i + 1 < argc)
      options.proxy = argv[++i];
    else if (g_str_equal(argv[i], "--leaf") && i + 1 < argc)
      options.leaf = argv[++i];
    else if (g_str_equal(argv[i], "--host") && i + 1 < argc)
      g_ptr_array_add(options.hosts, argv[++i]);
    else
      options.url = argv[i];
  }
  if (!options.url) {
    g_printerr("usage: floor [--proxy URL] [--leaf PEM --host HOST ...] URL\n");
    return 2;
  }
  GtkApplication *app = gtk_application_new("org.brindlow.Floor", G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &options);
  int status = g_application_run(G_APPLICATION(app), 1, argv);
  g_object_unref(app);
  g_ptr_array_free(options.hosts, TRUE);
  return status;
}
