// Parsing arbitrary bytes as an unpacked project archive never crashes and
// never reads outside them (the sanitizers watch); every member that was
// read unpacks, or fails, and decodes as a font, or fails, within bounds.
#include "graphics/PanelFont.h"
#include "package/ProjectArchive.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vela::ProjectArchive archive;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    if (archive.parse(bytes) != vela::PackageStatus::Loaded)
        return 0;
    if (uint32_t(archive.memberNames.size()) != archive.memberCount
        || archive.memberData.size() != archive.memberNames.size())
        std::abort();
    for (const QString &name : archive.memberNames) {
        archive.readPackedMember(name);
        const vela::MemberView member = archive.findMember(name);
        vela::PanelFont font;
        vela::decodeFont(member.data, member.size, &font);
    }
    return 0;
}
