// Cost of the signature rule on one component list: reading the signature
// file and checking it with two trusted keys, for lists of 50 and 2,000
// components (the goal: under 5 ms a list).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/minisign.h"
#include "updater/assinatura_lista.h"

namespace {

std::string List(int components) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<autoupdate>\r\n";
  for (int i = 0; i < components; ++i) {
    xml += "<file><name>arquivo" + std::to_string(i) +
           ".dll</name><destdir>{app}</destdir><version>2.5.15</version><date>82528</date>"
           "<time>3600000</time><size>123456</size><sha256>" +
           std::string(64, 'a') + "</sha256></file>\r\n";
  }
  return xml + "</autoupdate>\r\n";
}

void BM_VerificaLista(benchmark::State& state) {
  namespace ms = platform::minisign;
  const ms::SecretKey key = ms::GenerateKey();
  const std::vector<ms::PublicKey> trusted = {ms::PublicKeyOf(ms::GenerateKey()),
                                              ms::PublicKeyOf(key)};
  const std::string list = List(static_cast<int>(state.range(0)));
  const std::string signature = ms::Sign(key, list, "skyfetch merivault 2.5.15").value();
  for (auto _ : state) {
    const std::string why =
        updater::VerificaAssinatura(list, signature, "skyfetch merivault 2.5.15", trusted);
    if (!why.empty()) state.SkipWithError(why.c_str());
    benchmark::DoNotOptimize(why);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_VerificaLista)->Arg(50)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
