// SPDX-License-Identifier: MIT
// A Qt generic plugin that says on stderr that it was loaded: code a user names in the
// environment (QT_PLUGIN_PATH, QT_QPA_GENERIC_PLUGINS), which a privileged start must not load.
#include <QGenericPlugin>
#include <cstdio>

namespace {

// Runs when the library is loaded, before Qt asks it for anything.
__attribute__((constructor)) void announce() {
    std::fputs("quorin-probe-plugin: loaded into this process\n", stderr);
}

}  // namespace

class ProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "probe_plugin.json")

  public:
    QObject* create(const QString&, const QString&) override { return new QObject; }
};

#include "probe_plugin.moc"
