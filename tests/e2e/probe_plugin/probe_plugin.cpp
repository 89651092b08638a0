// SPDX-License-Identifier: MIT
// A Qt generic plugin, the end-to-end tests' probe inside a process: it says on stderr that it was
// loaded (code a user names in the environment, QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS, which a
// privileged start must not load), and where QUORIN_PROBE_LABELS names a file, writes there, every
// 100 ms, how each shown label's text lies in it, as Qt lays the text out:
//   WINDOW-TITLE<TAB>TEXT<TAB>x=X width=W height=H needs=N lines-height=L window-width=WW
// N is the width the text takes on one line, L the height the label needs for it at its width
// (more than H when it would break the text onto another line). Where QUORIN_PROBE_ACTIVE names a
// file, writes there the title of the window that has the keyboard focus, one line, each time it
// changes (an empty line when no window has it): the window a key sent now would reach.
#include <QApplication>
#include <QFontMetrics>
#include <QGenericPlugin>
#include <QLabel>
#include <QSaveFile>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {

// Runs when the library is loaded, before Qt asks it for anything.
__attribute__((constructor)) void announce() {
    std::fputs("quorin-probe-plugin: loaded into this process\n", stderr);
}

QByteArray labelLines() {
    QByteArray lines;
    for (const QWidget* widget : QApplication::allWidgets()) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        if (label == nullptr || !label->isVisible() || label->text().isEmpty()) continue;
        const QWidget* window = label->window();
        const int needs = label->fontMetrics().size(Qt::TextSingleLine, label->text()).width();
        lines += (window->windowTitle() + '\t' + label->text() + '\t' +
                  QString("x=%1 width=%2 height=%3 needs=%4 lines-height=%5 window-width=%6\n")
                      .arg(label->mapTo(window, QPoint(0, 0)).x())
                      .arg(label->width())
                      .arg(label->height())
                      .arg(needs)
                      .arg(label->heightForWidth(label->width()))
                      .arg(window->width()))
                     .toUtf8();
    }
    return lines;
}

// The file is replaced whole, so that a reader never sees half of it.
void replaceFile(const QString& path, const QByteArray& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(text);
    file.commit();
}

void writeActive(const QString& path, const QWindow* window) {
    replaceFile(path, (window != nullptr ? window->title().toUtf8() : QByteArray()) + '\n');
}

}  // namespace

class ProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "probe_plugin.json")

  public:
    QObject* create(const QString&, const QString&) override {
        auto* probe = new QObject;
        const QString path = qEnvironmentVariable("QUORIN_PROBE_LABELS");
        if (!path.isEmpty()) {
            auto* timer = new QTimer(probe);
            QObject::connect(timer, &QTimer::timeout, probe,
                             [path] { replaceFile(path, labelLines()); });
            timer->start(100);
        }
        const QString active = qEnvironmentVariable("QUORIN_PROBE_ACTIVE");
        if (!active.isEmpty()) {
            writeActive(active, QGuiApplication::focusWindow());
            QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, probe,
                             [active](const QWindow* window) { writeActive(active, window); });
        }
        return probe;
    }
};

#include "probe_plugin.moc"
