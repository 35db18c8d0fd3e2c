// desktop_search TERM: what a desktop's menu search shows for TERM through
// GLib's desktop-app lookup, one entry a line as "desktop-id<TAB>shown name",
// best match first. Like a menu it leaves out entries that do not load (a
// TryExec program not on PATH) or are not to be shown. The folders searched
// and the language come from the environment (XDG_DATA_DIRS, LANGUAGE, LANG
// ...), as they do for the menu.
#include <gio/gdesktopappinfo.h>

#include <cstdio>
#include <memory>

namespace {

struct SearchResultsFree {
    void operator()(gchar*** groups) const {
        for (gchar*** group = groups; *group; ++group)
            g_strfreev(*group);
        g_free(groups);
    }
};

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: desktop_search TERM\n");
        return 2;
    }
    const std::unique_ptr<gchar**, SearchResultsFree> groups(g_desktop_app_info_search(argv[1]));
    for (gchar*** group = groups.get(); *group; ++group)
        for (gchar** id = *group; *id; ++id) {
            const std::unique_ptr<GDesktopAppInfo, ObjectUnref> app(g_desktop_app_info_new(*id));
            if (app && g_app_info_should_show(G_APP_INFO(app.get())))
                std::printf("%s\t%s\n", *id, g_app_info_get_name(G_APP_INFO(app.get())));
        }
    return 0;
}
