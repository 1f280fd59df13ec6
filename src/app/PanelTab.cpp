/*
 * Shows the layer, the pointer position and the last build error of a package, and asks for
 * another layer by a signal. Data comes in from outside: addEvents takes trace events, s_pointer
 * the mouse position, and refresh reads the error file again. Nothing here watches that file, so
 * its label is only as new as the last refresh.
 */
#include "PanelTab.h"

#include "EventLog.h"

#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace vela {

namespace {

constexpr int maxErrorBytes = 4096;   // an error report is one line; more is cut
constexpr int maxLayer = 4096;        // the player takes at most 4097 layers

} // namespace

QString buildErrorFileOf(const QString &packagePath)
{
    return packagePath + QStringLiteral(".error");
}

// A package path starting with a colon is a Qt resource with no folder to hold a report, so the
// error file name stays empty. refresh() comes last because it writes to a label made here.
PanelTab::PanelTab(const QString &packagePath, QWidget *parent)
    : QWidget(parent),
      errorFile(packagePath.startsWith(QLatin1Char(':')) ? QString() : buildErrorFileOf(packagePath))
{
    layerLabel = new QLabel(tr("(not drawn yet)"), this);
    layerBox = new QSpinBox(this);
    layerBox->setRange(0, maxLayer);
    goButton = new QPushButton(tr("Go to layer"), this);
    auto *gotoRow = new QHBoxLayout;
    gotoRow->addWidget(layerBox);
    gotoRow->addWidget(goButton);
    gotoRow->addStretch();
    pointerLabel = new QLabel(tr("(off the display)"), this);
    buildErrorLabel = new QLabel(this);
    buildErrorLabel->setWordWrap(true);
    buildErrorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    buildErrorLabel->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto *layout = new QFormLayout(this);
    layout->addRow(tr("Layer shown:"), layerLabel);
    layout->addRow(tr("Go to:"), gotoRow);
    layout->addRow(tr("Pointer:"), pointerLabel);
    layout->addRow(tr("Last build error:"), buildErrorLabel);
    connect(goButton, &QPushButton::clicked, this, [this] { emit m_gotoLayer(quint32(layerBox->value())); });
    refresh();
}

void PanelTab::addEvents(const std::vector<LoggedEvent> &events)
{
    // The last matching event wins. The 6 is the length of the prefix: "layer 12" shows 12.
    for (const LoggedEvent &event : events)
        if (event.kind == TraceKind::layers && event.text.startsWith(QLatin1String("layer ")))
            layerLabel->setText(event.text.mid(6));
}

void PanelTab::refresh()
{
    QFile file(errorFile);
    // A file that cannot be opened counts as no error, which is the usual state after a build that
    // worked.
    if (errorFile.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        buildErrorLabel->setText(tr("none"));
        return;
    }
    buildErrorLabel->setText(QString::fromUtf8(file.read(maxErrorBytes)).trimmed());
}

void PanelTab::s_pointer(bool onDisplay, QPoint position)
{
    pointerLabel->setText(onDisplay ? tr("%1, %2").arg(position.x()).arg(position.y()) : tr("(off the display)"));
}

} // namespace vela
