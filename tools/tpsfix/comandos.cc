/*
 * Runs the table tool. Executa lowercases the first argument and dispatches it to a sub-command;
 * anything that is neither a known sub-command nor a lone unknown word goes to the repair, with
 * every argument intact. Each sub-command that works on one table calls PreparaArquivo first. That
 * function parses the options, checks the count of positionals, finishes any interrupted repair,
 * resolves the declaration and derives the password that Table gets. Reports go to saida and
 * failures go to erros as one "tpsfix: " line. The exit code is kFalha when the work failed and
 * kUsoInvalido when the command line was wrong.
 */
#include "tpsfix/comandos.h"

#include <fstream>
#include <iostream>

#include "platform/file_system.h"
#include "text/case.h"
#include "tables/owner_password.h"
#include "tables/csv.h"
#include "tables/repair_files.h"
#include "tables/table.h"
#include "dictionary/catalogo.h"
#include "tpsfix/declaracao_arquivo.h"
#include "tpsfix/exporta.h"
#include "tpsfix/gera.h"
#include "tpsfix/importa.h"
#include "tpsfix/info.h"
#include "tpsfix/linha_comando.h"
#include "tpsfix/mensagens.h"
#include "tpsfix/reparo.h"

namespace tpsfix {
namespace {

using text::Minusculas;

// Every file sub-command accepts this option. PreparaArquivo adds it to the accepted list, so no
// caller has to name it.
constexpr char kDeclaracao[] = "--declaracao";

// For work that could not be done: one line on erros, and exit code kFalha (1).
int Falhou(std::ostream& erros, const std::string& texto) {
  erros << "tpsfix: " << texto << "\n";
  return kFalha;
}

// For a wrong command line: the line plus a pointer to the help, and exit code kUsoInvalido (2).
int UsoErrado(std::ostream& erros, const std::string& texto) {
  erros << "tpsfix: " << texto << "\n(tpsfix --help mostra o uso)\n";
  return kUsoInvalido;
}

// A sub-command's single table file: its path, password and declaration.
struct ArquivoTabela {
  // Path and password as given on the command line (ARQUIVO[?SENHA]). The password given here is
  // used for repair recovery and the declaration lookup; Table gets senha.
  ArquivoSenha arquivo;
  const tables::TableDecl* decl = nullptr;
  std::string senha;  // the one the declaration opens it with
};

// A repair killed between its two renames leaves the table without its
// name: it is put back before the table is looked at, and said on erros
// (the standard output may be the table's CSV).
void RetomaReparo(const ArquivoSenha& arquivo, platform::FileSystem& fs, std::ostream& erros) {
  // The repair recovery looks labels up with dictionary::ProcuraRotulo, the same table the
  // declaration lookup uses.
  const tables::RepairRecoveryResult r =
      tables::FinishInterruptedRepair(arquivo.caminho, arquivo.senha, dictionary::ProcuraRotulo, fs);
  switch (r.outcome) {
    // Finished and undone are reported alike, because either way the file is back under the
    // table's name.
    case tables::RepairRecovery::kFinished:
    case tables::RepairRecovery::kUndone:
      erros << "tpsfix: reparo interrompido de " << r.table << ": " << r.from
            << " voltou ao nome da tabela\n";
      break;
    case tables::RepairRecovery::kFailed:
      erros << "tpsfix: reparo interrompido de " << r.table << ": não foi possível renomear "
            << r.from << ": " << r.status.ToString() << "\n";
      break;
    // The usual case, which keeps erros silent.
    case tables::RepairRecovery::kNothingToDo:
      break;
  }
}

// Reads the options and the table file of a sub-command whose positional
// arguments are the file plus `extras` more. Returns kSucesso or the exit
// code of the failure already reported.
int PreparaArquivo(const std::vector<std::string>& argumentos, std::size_t extras,
                   const std::vector<std::string>& com_valor,
                   const std::vector<std::string>& sem_valor, OpcoesComando* opcoes,
                   ArquivoTabela* tabela, std::ostream& erros, platform::FileSystem& fs) {
  // Copied so that kDeclaracao can be added without touching the caller's list.
  std::vector<std::string> aceitas = com_valor;
  aceitas.push_back(kDeclaracao);
  std::string erro;
  if (!LeOpcoesComando(argumentos, aceitas, sem_valor, opcoes, &erro)) {
    return UsoErrado(erros, erro);
  }
  // Example: importa passes extras 1, so exactly two positionals are needed. One gives "faltam
  // argumentos"; three give "argumentos demais".
  if (opcoes->posicionais.size() != 1 + extras) {
    return UsoErrado(erros, opcoes->posicionais.size() < 1 + extras ? "faltam argumentos"
                                                                    : "argumentos demais");
  }
  tabela->arquivo = SeparaArquivoSenha(opcoes->posicionais[0]);
  // Must come before DeclaracaoDoArquivo. That function checks that the path exists and may open
  // the file to read its stored label, and both fail while the table is away from its name.
  RetomaReparo(tabela->arquivo, fs, erros);
  // Valor is empty when --declaracao is absent. DeclaracaoDoArquivo then tries the catalog by
  // path, then the label stored in the file.
  tabela->decl = DeclaracaoDoArquivo(tabela->arquivo.caminho, Valor(*opcoes, kDeclaracao),
                                     tabela->arquivo.senha, &erro);
  if (tabela->decl == nullptr) return Falhou(erros, erro);
  tabela->senha = tabela->decl->PasswordFor(tabela->arquivo.senha);
  return kSucesso;
}

int Cria(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros,
         platform::FileSystem& fs) {
  OpcoesComando opcoes;
  ArquivoTabela t;
  // A nonzero code has already been reported, so it is returned as it stands.
  if (int codigo = PreparaArquivo(argumentos, 0, {}, {}, &opcoes, &t, erros, fs)) return codigo;
  // Checked after the recovery, so a table that was just put back counts as existing and is never
  // replaced.
  if (platform::PathExists(t.arquivo.caminho)) {
    return Falhou(erros, t.arquivo.caminho + " já existe; não é substituído");
  }
  tables::Table tabela(fs);
  tabela.Point(*t.decl, t.arquivo.caminho);
  tabela.SetPassword(t.senha);
  if (!tabela.Create()) {
    return Falhou(erros, "não foi possível criar " + t.arquivo.caminho + ": " +
                             DescreveErro(tabela.error()));
  }
  saida << "Criado " << t.arquivo.caminho << " (" << t.decl->label << ")\n";
  return kSucesso;
}

int Info(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros,
         platform::FileSystem& fs) {
  OpcoesComando opcoes;
  ArquivoTabela t;
  if (int codigo = PreparaArquivo(argumentos, 0, {}, {}, &opcoes, &t, erros, fs)) return codigo;
  std::string erro;
  // MostraInfo opens the table itself from the path, declaration and password.
  if (!MostraInfo(t.arquivo.caminho, *t.decl, t.senha, saida, &erro)) return Falhou(erros, erro);
  return kSucesso;
}

int ExportaComando(const std::vector<std::string>& argumentos, std::ostream& saida,
                   std::ostream& erros, platform::FileSystem& fs) {
  OpcoesComando opcoes;
  ArquivoTabela t;
  if (int codigo = PreparaArquivo(argumentos, 0, {"--saida"}, {}, &opcoes, &t, erros, fs)) {
    return codigo;
  }
  tables::Table tabela;
  tabela.Point(*t.decl, t.arquivo.caminho);
  tabela.SetPassword(t.senha);
  if (!tabela.OpenForReading()) {
    return Falhou(erros, "não foi possível abrir " + t.arquivo.caminho + ": " +
                             DescreveErro(tabela.error()));
  }
  // Without --saida the CSV goes to saida, so no summary line is printed there. A summary would
  // become part of the CSV.
  const std::string destino = Valor(opcoes, "--saida");
  std::int64_t registros = 0;
  std::string erro;
  if (destino.empty()) {
    if (!Exporta(&tabela, saida, &registros, &erro)) return Falhou(erros, erro);
    return kSucesso;
  }
  if (!ExportaArquivo(fs, &tabela, destino, &registros, &erro)) return Falhou(erros, erro);
  saida << "Exportados " << registros << " registros de " << t.arquivo.caminho << " para "
        << destino << "\n";
  return kSucesso;
}

int ImportaComando(const std::vector<std::string>& argumentos, std::ostream& saida,
                   std::ostream& erros, platform::FileSystem& fs) {
  OpcoesComando opcoes;
  ArquivoTabela t;
  // extras 1: positionals[1] is the CSV path. --sem-chaves is a flag without a value.
  if (int codigo = PreparaArquivo(argumentos, 1, {}, {"--sem-chaves"}, &opcoes, &t, erros, fs)) {
    return codigo;
  }
  const std::string csv_caminho = opcoes.posicionais[1];
  // The same limits go to both Abre and Importa, so the reader and the import agree.
  const tables::LimitesCsv limites;
  tables::ArquivoCsv csv;
  std::string erro;
  // A failure to open the CSV comes before the table is touched.
  if (!csv.Abre(csv_caminho, limites, &erro)) return Falhou(erros, erro + " (nada foi gravado)");
  ResultadoImportacao resultado;
  // All or nothing, per the help. A failure therefore also leaves the table unwritten, and the
  // message names the CSV.
  if (!Importa(fs, t.arquivo.caminho, *t.decl, t.senha, csv, TemChave(opcoes, "--sem-chaves"),
               &resultado, &erro, limites)) {
    return Falhou(erros, csv_caminho + ": " + erro + " (nada foi gravado)");
  }
  saida << "Importados " << resultado.registros << " registros em " << t.arquivo.caminho
        << (TemChave(opcoes, "--sem-chaves") ? " sem chaves (reconstrua-as com tpsfix reindexa)"
                                             : "")
        << "\n";
  return kSucesso;
}

int Reindexa(const std::vector<std::string>& argumentos, std::ostream& saida,
             std::ostream& erros, platform::FileSystem& fs) {
  OpcoesComando opcoes;
  ArquivoTabela t;
  if (int codigo = PreparaArquivo(argumentos, 0, {}, {}, &opcoes, &t, erros, fs)) return codigo;
  tables::Table tabela(fs);
  tabela.Point(*t.decl, t.arquivo.caminho);
  tabela.SetPassword(t.senha);
  // The steps short-circuit. error() describes the first step that failed: the exclusive open, the
  // FULLBUILD=on setting sent to the table, or the key build.
  if (!tabela.Open(tables::OpenMode::kExclusive) || !tabela.Send("FULLBUILD=on") ||
      !tabela.BuildKeys()) {
    return Falhou(erros, "não foi possível reindexar " + t.arquivo.caminho + ": " +
                             DescreveErro(tabela.error()));
  }
  saida << "Chaves reconstruídas: " << t.arquivo.caminho << "\n";
  return kSucesso;
}

int Rechave(const std::vector<std::string>& argumentos, std::ostream& saida,
            std::ostream& erros, platform::FileSystem& fs) {
  OpcoesComando opcoes;
  ArquivoTabela t;
  if (int codigo = PreparaArquivo(argumentos, 0, {}, {}, &opcoes, &t, erros, fs)) return codigo;
  // Only declarations with a password have anything to convert; the others fail here with exit 1.
  if (!t.decl->password) {
    return Falhou(erros, t.decl->label + " não é protegida por senha: nada a converter");
  }
  tables::Table tabela(fs);
  tabela.Point(*t.decl, t.arquivo.caminho);
  // The earlier owner password is tried first, exclusively, because ChangePassword needs the table
  // open under its old password.
  tabela.SetPassword(tables::EarlierOwnerPassword());
  if (!tabela.Open(tables::OpenMode::kExclusive)) {
    // Saved because the retry below overwrites error(). If every attempt fails, the earlier
    // password's error is the one reported.
    const tables::TableError antiga = tabela.error();
    // Only an invalid-data-file error suggests a different password. The current password is then
    // tried read-only. Success means the table is already converted and the command exits 0, so
    // running it twice does no harm.
    if (antiga.number == tables::kInvalidDataFile) {
      tabela.SetPassword(tables::CurrentOwnerPassword());
      if (tabela.Open(tables::OpenMode::kSharedReadOnly)) {
        saida << t.arquivo.caminho << " já está com a senha atual\n";
        return kSucesso;
      }
    }
    return Falhou(erros, "não foi possível abrir " + t.arquivo.caminho +
                             " com a senha anterior: " + DescreveErro(antiga));
  }
  if (!tabela.ChangePassword(tables::CurrentOwnerPassword())) {
    return Falhou(erros, "não foi possível trocar a senha de " + t.arquivo.caminho + ": " +
                             DescreveErro(tabela.error()));
  }
  saida << t.arquivo.caminho << " convertido para a senha atual\n";
  return kSucesso;
}

int Gera(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros,
         platform::Clock& relogio) {
  OpcoesComando opcoes;
  std::string erro;
  // gera works on a folder, not a table, so it skips PreparaArquivo and takes the clock instead of
  // the file system.
  if (!LeOpcoesComando(argumentos, {"--anos", "--registros", "--semente"}, {}, &opcoes, &erro)) {
    return UsoErrado(erros, erro);
  }
  if (opcoes.posicionais.size() != 1) {
    return UsoErrado(erros, opcoes.posicionais.empty() ? "falta a pasta" : "argumentos demais");
  }
  OpcoesGeracao geracao;
  geracao.pasta = opcoes.posicionais[0];
  geracao.hoje = relogio.Today();
  long anos = 0, registros = 0, semente = 0;
  // Defaults and ranges: --anos 1 (1 to 50), --registros 20 (0 to 99999999), --semente 79978 (0 to
  // 2147483647). A value out of range, such as --anos 0, is a usage error with exit 2.
  if (!LeInteiro(Valor(opcoes, "--anos", "1"), "--anos", 1, 50, &anos, &erro) ||
      !LeInteiro(Valor(opcoes, "--registros", "20"), "--registros", 0, 99999999, &registros,
                 &erro) ||
      !LeInteiro(Valor(opcoes, "--semente", "79978"), "--semente", 0, 2147483647, &semente,
                 &erro)) {
    return UsoErrado(erros, erro);
  }
  // Every value was range-checked above, so each one fits its target type.
  geracao.anos = static_cast<int>(anos);
  geracao.registros = static_cast<int>(registros);
  geracao.semente = static_cast<std::uint64_t>(semente);
  ResumoGeracao resumo;
  if (!GeraBaseDemo(geracao, &resumo, &erro)) return Falhou(erros, erro);
  saida << "Base de demonstração em " << geracao.pasta << ": " << resumo.tabelas << " tabelas, "
        << resumo.pastas_mes << " pastas de mês, " << resumo.registros << " registros\n";
  return kSucesso;
}

int Reparo(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros,
           platform::FileSystem& fs) {
  OpcoesReparo opcoes;
  std::string erro;
  // The repair has its own syntax (/K, /A, /E:), so it uses LeOpcoesReparo rather than
  // LeOpcoesComando.
  if (!LeOpcoesReparo(argumentos, &opcoes, &erro)) return UsoErrado(erros, erro);
  // Only the source is recovered. It is the table the repair reads.
  RetomaReparo({opcoes.origem.caminho, opcoes.origem.senha}, fs, erros);
  tables::SalvageResult resultado;
  if (!Repara(opcoes, fs, &resultado, &erro)) return Falhou(erros, erro);
  saida << "Tabela " << resultado.declaration->label << ": " << opcoes.origem.caminho << " -> "
        << opcoes.destino.caminho << "\n"
        << "Registros lidos: " << resultado.read << "\n"
        << "Registros gravados: " << resultado.written << "\n"
        << DescrevePerdidos(resultado) << "\n";
  return kSucesso;
}

}  // namespace

std::string TextoAjuda() {
  return R"(tpsfix - ferramenta das tabelas (.tps)

Uso:
  tpsfix ORIGEM[?SENHA] DESTINO[?SENHA] [/K] [/A] /E:EXEMPLO[?SENHA]
      Repara: lê cada registro que ainda pode ser lido de ORIGEM (registro a
      registro, pulando páginas danificadas, memos incluídos) e grava-os em
      DESTINO, criado com o formato, as chaves e a proteção do arquivo de
      exemplo. A tabela é reconhecida pelo formato guardado em EXEMPLO.
      Um registro que repete uma chave única já gravada fica de fora e é
      contado. ORIGEM nunca é alterada; DESTINO só aparece inteiro, e um
      DESTINO aberto em outro programa não é substituído. Falha quando
      nenhum registro pode ser lido de uma ORIGEM danificada.
      /K reconstrói as chaves no fim; /A é aceito (a ferramenta nunca pergunta).
      Opções sem distinção de maiúsculas.
  tpsfix cria ARQUIVO [--declaracao NOME]
      Cria uma tabela vazia (declaração pelo nome do arquivo no catálogo).
  tpsfix info ARQUIVO [--declaracao NOME]
      Mostra a declaração, os campos, as chaves (e quais não estão
      construídas), o número de registros e a integridade.
  tpsfix exporta ARQUIVO [--saida ARQUIVO.csv] [--declaracao NOME]
      Registros em CSV (RFC 4180, UTF-8, cabeçalho com os nomes dos campos);
      sem --saida, na saída padrão. A saída nunca é a própria tabela.
  tpsfix importa ARQUIVO ARQUIVO.csv [--sem-chaves] [--declaracao NOME]
      Acrescenta os registros do CSV (tudo ou nada; cria a tabela se faltar,
      e ela só aparece inteira). O CSV é um arquivo comum de até 16 GiB, com
      registros de até 64 MiB. --sem-chaves carrega sem manter as chaves
      (carga rápida; reconstrua-as depois com reindexa); sem ela, uma tabela
      cujas chaves únicas não estão construídas é recusada.
  tpsfix reindexa ARQUIVO [--declaracao NOME]
      Reconstrói as chaves; erro 40 quando uma chave única se repete.
  tpsfix rechave ARQUIVO [--declaracao NOME]
      Converte a tabela da senha anterior do proprietário para a atual.
  tpsfix gera PASTA [--anos N] [--registros N] [--semente N]
      Base de demonstração: PASTA/Dados com as tabelas da pasta de dados e,
      para N anos até hoje, as pastas de ano e de mês com documentos
      (--registros NF-e por mês).

Um nome de arquivo sem "?SENHA" usa a senha atual do proprietário; "?" sem
senha abre um arquivo sem proteção. A declaração: --declaracao (rótulo, como
NFE, ou nome do catálogo, como NFe.tps); senão o nome do arquivo no catálogo;
senão o formato guardado no arquivo.
Formatos no CSV: DATE aaaa-mm-dd, TIME hh:mm:ss[.cc], DECIMAL com ponto,
BLOB em hexadecimal; DATE e TIME vazios valem 0.
Código de saída: 0 sucesso, 1 falha, 2 linha de comando inválida.
)";
}

int Executa(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros,
            platform::Env& env) {
  if (argumentos.empty()) return UsoErrado(erros, "faltam argumentos");
  // Lowercased only for matching, so "CRIA" works. The repair still receives the arguments as
  // typed.
  const std::string comando = Minusculas(argumentos[0]);
  if (comando == "--help" || comando == "-h" || comando == "ajuda" || comando == "/?") {
    saida << TextoAjuda();
    return kSucesso;
  }
  const std::vector<std::string> resto(argumentos.begin() + 1, argumentos.end());
  if (comando == "cria") return Cria(resto, saida, erros, env.files);
  if (comando == "info") return Info(resto, saida, erros, env.files);
  if (comando == "exporta") return ExportaComando(resto, saida, erros, env.files);
  if (comando == "importa") return ImportaComando(resto, saida, erros, env.files);
  if (comando == "reindexa") return Reindexa(resto, saida, erros, env.files);
  if (comando == "rechave") return Rechave(resto, saida, erros, env.files);
  if (comando == "gera") return Gera(resto, saida, erros, env.clock);
  // A single word with no "?", "/" or "." cannot be a repair and is taken as a mistyped command.
  // Example: "exportar" gives exit 2, while "NFe.tps" goes on to the repair, whose own parser
  // reports what is missing.
  if (argumentos.size() == 1 && argumentos[0].find_first_of("?/.") == std::string::npos) {
    return UsoErrado(erros, "comando desconhecido: " + argumentos[0]);
  }
  // All the arguments are passed, not resto, because the first one is ORIGEM.
  return Reparo(argumentos, saida, erros, env.files);
}

}  // namespace tpsfix
