/* The engine's floor: the least a GTK 4 window with one WebKitGTK 6.0 view can cost on a page.
 *
 *   floor [--proxy http://127.0.0.1:PORT] [--leaf LEAF.pem --host HOST ...]
 *         [--accel never|default] [--memory-pressure] [--cache-model document-viewer] URL
 *
 * The window matches the app's (1280 x 820, the default persistent network session); --proxy and
 * --leaf reach the stand-in web app the way the demo build does: through its proxy, trusting its
 * leaf certificate for each --host. Nothing else: no message handlers, no polling, no menus.
 *
 * The engine's memory levers, to weigh each before the app takes it:
 *   --accel never       hardware acceleration policy NEVER (the default policy otherwise);
 *   --memory-pressure   the web and network processes watch a 200 MB limit, polled every 5 s, with
 *                       the engine's own thresholds (conservative and strict release at a third and
 *                       at half of the limit) and no kill: a limit a busy inbox passes, so the
 *                       engine keeps releasing caches, without ever ending the page;
 *   --cache-model document-viewer  no memory or disk cache of resources.
 * SIGUSR2 hides the window, as the app's Hide does, so the page goes hidden (JavaScriptCore takes
 * SIGUSR1 for its collector). */

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit/webkit.h>

#define PRESSURE_LIMIT_MB 200
#define PRESSURE_POLL_S 5.0

typedef struct {
  const char *url;
  const char *proxy;
  const char *leaf;
  GPtrArray *hosts;
  gboolean accel_never;
  gboolean pressure;
  gboolean document_viewer;
  GtkWidget *window;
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

static WebKitMemoryPressureSettings *pressure_settings(void) {
  WebKitMemoryPressureSettings *settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, PRESSURE_LIMIT_MB);
  webkit_memory_pressure_settings_set_poll_interval(settings, PRESSURE_POLL_S);
  return settings;
}

static gboolean on_hide(gpointer data) {
  Options *options = data;
  if (options->window)
    gtk_widget_set_visible(options->window, FALSE);
  return G_SOURCE_CONTINUE;
}

static GtkWidget *make_view(const Options *options) {
  WebKitMemoryPressureSettings *pressure = options->pressure ? pressure_settings() : NULL;
  /* The settings are construct-only on the context: a context of our own when the floor needs one. */
  WebKitWebContext *context = NULL;
  if (pressure || options->document_viewer) {
    context = g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", pressure, NULL);
    if (options->document_viewer)
      webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  }
  WebKitSettings *settings = webkit_settings_new();
  if (options->accel_never)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget *view = context ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, NULL)
                            : g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, NULL);
  g_object_unref(settings);
  if (context)
    g_object_unref(context);
  if (pressure)
    webkit_memory_pressure_settings_free(pressure);
  return view;
}

static void on_activate(GtkApplication *app, Options *options) {
  GtkWindow *existing = gtk_application_get_active_window(app);
  if (existing) {
    gtk_window_present(existing);
    return;
  }
  if (options->pressure) {
    /* The network process takes its settings only before the first session exists. */
    WebKitMemoryPressureSettings *pressure = pressure_settings();
    webkit_network_session_set_memory_pressure_settings(pressure);
    webkit_memory_pressure_settings_free(pressure);
  }
  reach_standin(webkit_network_session_get_default(), options);
  GtkWidget *window = gtk_application_window_new(app);
  options->window = window;
  gtk_window_set_title(GTK_WINDOW(window), "Floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  GtkWidget *view = make_view(options);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), window);
  gtk_window_set_child(GTK_WINDOW(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), options->url);
  gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char **argv) {
  Options options = {.hosts = g_ptr_array_new()};
  gboolean unknown = FALSE;
  for (int i = 1; i < argc; i++) {
    if (g_str_equal(argv[i], "--proxy") && i + 1 < argc)
      options.proxy = argv[++i];
    else if (g_str_equal(argv[i], "--leaf") && i + 1 < argc)
      options.leaf = argv[++i];
    else if (g_str_equal(argv[i], "--host") && i + 1 < argc)
      g_ptr_array_add(options.hosts, argv[++i]);
    else if (g_str_equal(argv[i], "--accel") && i + 1 < argc && g_str_equal(argv[i + 1], "never"))
      options.accel_never = TRUE, i++;
    else if (g_str_equal(argv[i], "--accel") && i + 1 < argc && g_str_equal(argv[i + 1], "default"))
      options.accel_never = FALSE, i++;
    else if (g_str_equal(argv[i], "--memory-pressure"))
      options.pressure = TRUE;
    else if (g_str_equal(argv[i], "--cache-model") && i + 1 < argc && g_str_equal(argv[i + 1], "document-viewer"))
      options.document_viewer = TRUE, i++;
    else if (g_str_has_prefix(argv[i], "--"))
      unknown = TRUE;
    else
      options.url = argv[i];
  }
  if (!options.url || unknown) {
    g_printerr("usage: floor [--proxy URL] [--leaf PEM --host HOST ...] [--accel never|default] "
               "[--memory-pressure] [--cache-model document-viewer] URL\n");
    return 2;
  }
  g_unix_signal_add(SIGUSR2, on_hide, &options);
  GtkApplication *app = gtk_application_new("org.brindlow.Floor", G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &options);
  int status = g_application_run(G_APPLICATION(app), 1, argv);
  g_object_unref(app);
  g_ptr_array_free(options.hosts, TRUE);
  return status;
}
