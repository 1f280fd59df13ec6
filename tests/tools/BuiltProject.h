// A project compiled from its JSON text as `velapack build` compiles it, for
// the tools tests: whether it compiled, the error, the members, and what
// `velapack check` finds in the package it makes.
#pragma once

#include "ProjectCompiler.h"
#include "ReferenceCheck.h"

#include "package/BlockCodec.h"
#include "package/ProjectArchive.h"

#include <gtest/gtest.h>

namespace vela {

struct BuiltProject {
    bool ok = false;
    QString error;
    CompiledProject project;

    // Member `name` as stored; null when the project has none.
    QByteArray member(const char *name) const
    {
        for (const ArchiveMember &m : project.members)
            if (m.name == QLatin1String(name))
                return m.data;
        return QByteArray();
    }
    // Member `name` unpacked from its packed block; null when it is missing.
    QByteArray packedMember(const char *name) const { return BlockCodec::unpackBlock(member(name)); }
    // The references of the written package that the player would skip.
    QStringList skippedReferences() const
    {
        QString writeError;
        ProjectArchive archive;
        EXPECT_EQ(archive.parse(writeArchive(project.header, project.members, &writeError)), PackageStatus::Loaded);
        return vela::skippedReferences(archive);
    }
};

// `json` compiled as "project.json" of `directory`, where the files it names
// lie.
inline BuiltProject buildProject(const QByteArray &json, const QString &directory = QStringLiteral("."))
{
    BuiltProject built;
    built.ok = compileProject(json, QStringLiteral("project.json"), directory, &built.project, &built.error);
    return built;
}

} // namespace vela
