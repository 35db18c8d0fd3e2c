"""The desktop's opener (xdg-open) given a default browser of the test's making.

xdg-open reads its own configuration: a mimeapps.list under XDG_CONFIG_HOME that
makes a .desktop file under XDG_DATA_HOME the handler of https addresses, whose
Exec is a stand-in browser script.
"""

import os


def opener_env(folder, handler):
    """An environment whose xdg-open finds handler (a shell script body, or None
    for no https handler at all) as the default browser; its files go to folder."""
    config, data = os.path.join(folder, "config"), os.path.join(folder, "data")
    apps = os.path.join(data, "applications")
    os.makedirs(config)
    os.makedirs(apps)
    # With no handler of its own, xdg-open tries $BROWSER; one that does not
    # exist keeps it from trying whatever browsers the machine has.
    env = {"XDG_CONFIG_HOME": config, "XDG_DATA_HOME": data,
           "BROWSER": os.path.join(folder, "no-such-browser")}
    if handler is None:
        return env
    script = os.path.join(folder, "browser")
    with open(script, "w") as f:
        f.write("#!/bin/sh\n" + handler)
    os.chmod(script, 0o755)
    with open(os.path.join(apps, "standin-browser.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Stand-in browser\n"
                f"Exec={script} %u\nMimeType=x-scheme-handler/https;\n")
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/https=standin-browser.desktop\n")
    return env
