/*
 * Builds the panel's shared state in member declaration order: the size needs the copied settings,
 * the canvas needs size and system block.
 */
#include "graphics/PanelContext.h"

namespace vela {

PanelContext::PanelContext(const ProjectArchive &archive, const HostClock &clock, const PanelSettings &settings)
    : archive(archive), clock(clock), settings(settings), panelWidth(int32_t(settings.panelWidth())),
      panelHeight(int32_t(settings.panelHeight())),
      canvas(uint32_t(panelWidth), uint32_t(panelHeight), systemBlock.data())
{
}

} // namespace vela
