// velapack diff of two demo packages that differ by one object's colour,
// layer pictures included (goal: under 1 s), and how the time grows with
// the number of layers: the demo with its layers repeated.
#include "DemoPairs.h"

#include <QJsonArray>
#include <benchmark/benchmark.h>

using namespace velapack;

namespace {

// The demo with its layers repeated up to `count` layers (the copies
// without names, which must be unique), and the same with one object's
// colour changed on layer 0.
struct Pair {
    QByteArray before, after;
};

Pair demoPair(int count)
{
    QJsonObject project = demoProject();
    QJsonArray layers = project.value(QLatin1String("layers")).toArray();
    const int own = layers.size();
    for (int k = own; k < count; ++k) {
        QJsonObject copy = layers[k % own].toObject();
        copy.remove(QStringLiteral("name"));
        layers.append(copy);
    }
    project[QStringLiteral("layers")] = layers;
    Pair pair{buildProject(project), QByteArray()};
    QJsonObject home = layers[0].toObject();
    QJsonArray objects = home.value(QLatin1String("objects")).toArray();
    QJsonObject line = objects[1].toObject();
    line[QStringLiteral("colour")] = QStringLiteral("0xFFFF0000");
    objects[1] = line;
    home[QStringLiteral("objects")] = objects;
    layers[0] = home;
    project[QStringLiteral("layers")] = layers;
    pair.after = buildProject(project);
    return pair;
}

void BM_DemoDiff(benchmark::State &state)
{
    const Pair pair = demoPair(int(state.range(0)));
    if (pair.before.isEmpty() || pair.after.isEmpty()) {
        state.SkipWithError("the demo does not compile");
        return;
    }
    int changed = 0;
    for (auto _ : state) {
        DiffResult result;
        QString error;
        if (!diffPackages(pair.before, pair.after, LayerChoice::Changed, &result, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        changed = result.layers.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["layers"] = double(state.range(0));
    state.counters["changed layers"] = changed;
}
// The demo has 22 layers.
BENCHMARK(BM_DemoDiff)->Arg(22)->Arg(44)->Arg(88)->Arg(176)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
