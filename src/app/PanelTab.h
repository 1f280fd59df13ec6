// The tools window's panel page: the layer the panel shows (from its trace
// events) and a way to go to another one, as the panel's own screen change
// does; the pointer's position in panel pixels while the mouse is over the
// panel; and, for a package that velapack build --watch makes, the last
// build error it reported (velapack writes it beside the package as
// PACKAGE.error while the project does not build).
#pragma once

#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class QSpinBox;

namespace vela {

struct LoggedEvent;

// Where velapack build --watch reports a failed build of `packagePath`.
QString buildErrorFileOf(const QString &packagePath);

class PanelTab : public QWidget {
    Q_OBJECT

public:
    PanelTab(const QString &packagePath, QWidget *parent = nullptr);

    // Follows the "layer N" events among `events`.
    void addEvents(const std::vector<LoggedEvent> &events);
    // Reads the build error file again.
    void refresh();

    QLabel *layerLabel;
    QSpinBox *layerBox;
    QPushButton *goButton;
    QLabel *pointerLabel;
    QLabel *buildErrorLabel;

signals:
    // Go to this layer (the driver carries it to the worker).
    void m_gotoLayer(quint32 layer);

public slots:
    // The pointer over the view: its panel pixel, or none off the display.
    void s_pointer(bool onDisplay, QPoint position);

private:
    const QString errorFile;
};

} // namespace vela
