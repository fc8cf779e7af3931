#include "StandInSchema.h"

namespace karve::standin {

namespace {

// Dates are DATE columns holding the host's date-time double; money and
// quantities are NUMBER (numeric affinity); codes are INTEGER.

const char* const kKarve = R"SQL(
create table dual (dummy text);
insert into dual (dummy) values ('X');

create table karve_session (
    name text,
    c_value text,
    n_value number
);

create table usuario_empresa (
    usuario text collate nocase not null,
    codigo_empresa integer not null,
    primary key (usuario, codigo_empresa)
);

create table mensagem_erro (
    codigo text primary key,
    mensagem text not null
);

-- Database roles; the password only as a salted, iterated SHA-256.
create table papel_banco (
    nome text collate nocase primary key,
    sal text not null,
    iteracoes integer not null,
    hash_senha text not null
);
)SQL";

// Value lists belong to the connection that writes them: a temporary table
// of each connection, onto which the dialect maps the name karve.clausula_in.
const char* const kSession = R"SQL(
create temp table if not exists clausula_in (
    chave integer not null,
    numero number,
    data date,
    caracter text
);
create index if not exists temp.clausula_in_chave on clausula_in (chave, numero);

-- The module inserts text; the server converts it with the session's formats.
create temp trigger if not exists clausula_in_converte after insert on clausula_in
when typeof(new.numero) = 'text' or typeof(new.data) = 'text'
begin
    update clausula_in
       set numero = "karve.converte_numero"(numero),
           data = "karve.converte_data"(data)
     where rowid = new.rowid;
end;
)SQL";

// Lookups by name can read n_value from the index alone. A query that also needs c_value still
// goes to the table.
const char* const kKarveIdx = R"SQL(
create index karve_session_nome on karve_session (name, n_value);
)SQL";

// The primary key of filial orders rows by head office first, so finding the head office of a
// branch relies on filial_filial in kFisIdx. inconsistencia_contabilizacao has no key, so
// identical rows can be stored more than once.
const char* const kFis = R"SQL(
create table empresa (
    codigo_empresa integer primary key,
    razao_social text not null,
    nome_fantasia text,
    cnpj text,
    cidade text,
    uf text,
    logotipo blob
);

-- codigo_empresa is the head office, codigo_empresa_filial the branch.
create table filial (
    codigo_empresa integer not null,
    codigo_empresa_filial integer not null,
    primary key (codigo_empresa, codigo_empresa_filial)
);

create table conta_contabil (
    codigo_conta_contabil integer primary key,
    codigo_empresa integer not null,
    conta integer not null,
    classificacao text not null,
    descricao text not null,
    ativa integer not null default 1,
    tipo text
);

create table inconsistencia_contabilizacao (
    codigo_empresa integer,
    data date,
    chave number,
    especie text,
    documento text,
    descricao_erro text
);

-- Inconsistencies found by the online accounting, waiting to be recorded.
create table inconsistencia_pendente (
    sequencial integer primary key,
    codigo_empresa integer,
    data date,
    chave number,
    especie text,
    documento text,
    descricao_erro text
);
)SQL";

// Each index puts the searched column first and ends with the other key, so both lookup directions
// avoid a table read.
const char* const kFisIdx = R"SQL(
create index conta_contabil_classificacao on conta_contabil (codigo_empresa, classificacao);
create index conta_contabil_conta on conta_contabil (conta, codigo_empresa);
create index filial_filial on filial (codigo_empresa_filial, codigo_empresa);
)SQL";

// v_material names each material column explicitly, so a column added to material only shows
// through the view if it is also added there. The primary key of estoque allows one row per
// warehouse and material.
const char* const kMat = R"SQL(
create table familia (
    codigo_familia integer primary key,
    nome text not null
);

create table grupo (
    codigo_familia integer not null,
    codigo_grupo integer not null,
    nome text not null,
    ativo integer not null default 1,
    primary key (codigo_familia, codigo_grupo)
);

-- tipo_material: P product (goods made or sold), M material or service.
create table material (
    codigo_material integer primary key,
    descricao text not null,
    codigo_familia integer not null,
    codigo_grupo integer not null,
    tipo_material text not null,
    unidade text not null default 'KG',
    aplicacao_direta integer,
    ativo integer not null default 1
);

create view v_material as
select codigo_material, descricao, codigo_familia, codigo_grupo, tipo_material,
       unidade, aplicacao_direta, ativo
  from material;

create table conversao_unidade (
    codigo_material integer not null,
    unidade text not null,
    fator number not null,
    primary key (codigo_material, unidade)
);

-- Warehouse codes are unique across companies.
create table almoxarifado (
    codigo_almoxarifado integer primary key,
    codigo_empresa integer not null,
    nome text not null,
    ativo integer not null default 1
);

-- One stock record per warehouse and material.
create table estoque (
    codigo_almoxarifado integer not null,
    codigo_material integer not null,
    codigo_empresa integer,
    estoque_minimo number default 0,
    localizacao text,
    primary key (codigo_almoxarifado, codigo_material)
);

-- Stock ledger: signed quantity and weight; valor is the cost of an entry.
create table movimento_estoque (
    sequencial_movimento integer primary key,
    codigo_empresa integer not null,
    codigo_almoxarifado integer not null,
    codigo_material integer not null,
    data date not null,
    quantidade number not null default 0,
    peso number not null default 0,
    valor number not null default 0,
    tipo_movimento text,
    documento text
);

create table fornecedor (
    codigo_fornecedor integer primary key,
    razao_social text not null,
    cnpj text,
    cidade text,
    uf text
);

create table categoria_nota_entrada (
    sequencial_categoria_entrada integer primary key,
    descricao text not null,
    ativa integer not null default 1
);

-- situacao: F closed (counts), A open, C cancelled.
create table nota_entrada (
    sequencial_nota_entrada integer primary key,
    codigo_empresa integer not null,
    codigo_fornecedor integer not null,
    sequencial_categoria_entrada integer,
    numero_nota integer,
    serie text,
    data_emissao date,
    data_entrada date,
    situacao text not null default 'F'
);

-- desconto_nota is this item's share of the note's discount.
create table item_entrada (
    sequencial_item_entrada integer primary key,
    sequencial_nota_entrada integer not null,
    codigo_material integer not null,
    codigo_almoxarifado integer,
    quantidade number not null,
    unidade_entrada text,
    valor_unitario number,
    valor_mercadoria number,
    valor_ipi number,
    valor_icms_st number,
    valor_frete number,
    despesas_acessorias number,
    valor_desconto_item number,
    desconto_nota number
);

-- Outgoing (billing) notes; situacao: N normal, C cancelled, R refused.
create table nota_saida (
    sequencial_nota_saida integer primary key,
    codigo_empresa integer not null,
    numero_nota integer,
    serie text,
    data_emissao date,
    codigo_cliente integer,
    sequencial_categoria_pedido integer,
    situacao text not null default 'N',
    valor_total number
);
)SQL";

// The three movimento_estoque indexes each end with the summed columns (quantidade and peso, or
// peso and valor). Balance and cost sums grouped by company, by warehouse or by material up to a
// date can therefore be read from the index without touching the table.
const char* const kMatIdx = R"SQL(
create index material_grupo on material (codigo_grupo, codigo_familia, tipo_material);
create index material_familia on material (codigo_familia, codigo_grupo);
create index grupo_codigo on grupo (codigo_grupo);
create index almoxarifado_empresa on almoxarifado (codigo_empresa, ativo);
create index estoque_material on estoque (codigo_material);
create index movimento_estoque_saldo
    on movimento_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, data, quantidade, peso);
create index movimento_estoque_almoxarifado
    on movimento_estoque (codigo_almoxarifado, codigo_material, data, codigo_empresa, quantidade, peso);
create index movimento_estoque_custo
    on movimento_estoque (codigo_empresa, codigo_material, data, peso, valor);
create index nota_entrada_data on nota_entrada (codigo_empresa, data_entrada);
create index item_entrada_nota on item_entrada (sequencial_nota_entrada);
create index item_entrada_material on item_entrada (codigo_material);
create index nota_saida_data on nota_saida (codigo_empresa, data_emissao);
)SQL";

// v_relacao_faturamento is an ordinary table despite its name, so the generators fill it directly
// and nothing derives it from nota_saida.
const char* const kVen = R"SQL(
create table produto (
    codigo_produto integer primary key,
    codigo_material integer,
    descricao text not null,
    ativo integer not null default 1
);

-- operacao_categoria: V sale, R delivery of a sale, D return, B bonus.
create table categoria_pedido (
    sequencial_categoria_pedido integer primary key,
    descricao text not null,
    operacao_categoria text not null,
    nota_complemento integer not null default 0,
    ativa integer not null default 1
);

-- One row per billed item. A table standing in for the host's billing view;
-- codigo_produto is text there, as in the host.
create table v_relacao_faturamento (
    sequencial_linha integer primary key,
    codigo_empresa integer not null,
    sequencial_nota_saida integer,
    numero_nota integer,
    serie text,
    data_faturamento date not null,
    codigo_cliente integer,
    nome_cliente text,
    categoria_saida integer,
    operacao_categoria text not null,
    situacao_nota text not null default 'N',
    codigo_produto text,
    codigo_material integer,
    descricao_produto text,
    unidade text,
    quantidade_unitaria number,
    quantidade_peso number,
    quantidade_devolvida number,
    peso_devolvido number,
    valor_unitario number,
    valor_produto_item number,
    valor_frete number,
    icms_st number,
    valor_ipi number,
    despesas_acessorias number
);
)SQL";

// The sales index repeats 14 of the table's 25 columns. A column added to the sales sums but not
// to this index sends those reads back to the table. quantidade_devolvida and peso_devolvido are
// not included.
const char* const kVenIdx = R"SQL(
create index produto_material on produto (codigo_material);
create index v_relacao_faturamento_data on v_relacao_faturamento (codigo_empresa, data_faturamento);
-- Covers the sales sums per material: read in material order without
-- touching the table or sorting.
create index v_relacao_faturamento_material_vendas on v_relacao_faturamento (
    codigo_material, data_faturamento, codigo_empresa, operacao_categoria, situacao_nota,
    categoria_saida, codigo_produto, quantidade_unitaria, quantidade_peso, valor_produto_item,
    valor_frete, icms_st, valor_ipi, despesas_acessorias);
-- Returns and bonuses are a small share of the lines: found by operation.
create index v_relacao_faturamento_operacao on v_relacao_faturamento (
    operacao_categoria, data_faturamento);
)SQL";

// A title's receipts are held in three tables: recebimento_titulo, recebimento_titulo_cheque and
// recebimento_fatura. Each has its own title index and date index in kFinIdx. No foreign keys are
// declared, so nothing checks that a sequencial_* code refers to an existing row.
const char* const kFin = R"SQL(
create table especie_titulo (
    codigo_especie integer primary key,
    sigla text,
    descricao text not null
);

-- tipo: N normal, D discount, F invoice, V return, P loss.
create table tipo_baixa (
    codigo_tipo_baixa integer primary key,
    descricao text not null,
    tipo text not null
);

create table parametros (
    codigo_empresa integer primary key,
    instrucao_integral_deposito integer,
    codigo_instrucao_integral integer
);

create table instrucao_cobranca (
    codigo_instrucao integer primary key,
    descricao text not null,
    devolucao integer not null default 0,
    atualiza_titulo integer not null default 0,
    campo_modificacao text
);

create table titulo_receber (
    sequencial_titulo_receber integer primary key,
    codigo_empresa integer not null,
    codigo_empresa_local integer not null,
    codigo_especie integer,
    numero_titulo text,
    parcela integer default 1,
    codigo_cliente integer,
    data_emissao date,
    data_vencimento date,
    valor number not null default 0,
    codigo_tipo_baixa integer,
    data_baixa date,
    data_baixa_perda date
);

-- Title and outgoing note it came from.
create table relacionamento_titulo_receber (
    sequencial_titulo_receber integer not null,
    sequencial_nota_saida integer not null,
    primary key (sequencial_titulo_receber, sequencial_nota_saida)
);

create table recebimento_titulo (
    sequencial_recebimento integer primary key,
    sequencial_titulo_receber integer not null,
    data date not null,
    valor number,
    acrescimo1 number,
    acrescimo2 number,
    desconto1 number,
    desconto2 number,
    sequencial_movimento_bancario integer
);

create table recebimento_titulo_cheque (
    sequencial_recebimento_cheque integer primary key,
    sequencial_titulo_receber integer not null,
    numero_cheque text,
    data date not null,
    valor number,
    acrescimo1 number,
    acrescimo2 number,
    desconto1 number,
    desconto2 number
);

-- Receipts through an invoice grouping titles: one row per title received.
create table recebimento_fatura (
    sequencial_recebimento_fatura integer primary key,
    numero_fatura integer,
    sequencial_titulo_receber integer not null,
    codigo_tipo_baixa integer,
    data date not null,
    valor number,
    acrescimo1 number,
    acrescimo2 number,
    desconto1 number,
    desconto2 number
);

-- complemento holds the rebate amount as text ('.' decimal separator).
create table instrucao_titulo (
    sequencial_instrucao_titulo integer primary key,
    sequencial_titulo_receber integer not null,
    codigo_instrucao integer not null,
    data date,
    complemento text
);

-- origem: M from an entry note, F from finance; situacao_aprovacao: A approved, P pending, R refused.
create table titulo_pagar (
    sequencial_titulo_pagar integer primary key,
    codigo_empresa integer not null,
    codigo_empresa_local integer not null,
    codigo_especie integer,
    codigo_fornecedor integer,
    sequencial_nota_entrada integer,
    numero_titulo text,
    data_emissao date,
    data_vencimento date,
    data_criacao date,
    valor number not null default 0,
    abatimento number default 0,
    taxa_boleto number default 0,
    origem text not null default 'M',
    situacao_aprovacao text not null default 'A'
);

-- How a payable's value splits over expense accounts and cost objects.
create table custo_titulo_pagar (
    sequencial_custo_titulo integer primary key,
    sequencial_titulo_pagar integer not null,
    codigo_empenho integer,
    codigo_objeto_custo integer,
    valor number not null
);

create table pagamento_titulo (
    sequencial_pagamento integer primary key,
    sequencial_titulo_pagar integer not null,
    data date not null,
    valor number,
    valor_liquido number,
    acrescimo1 number,
    acrescimo2 number,
    desconto1 number,
    desconto2 number,
    sequencial_movimento_bancario integer
);

-- Payments through an invoice grouping payables: one row per title paid.
create table pagamento_fatura (
    sequencial_pagamento_fatura integer primary key,
    numero_fatura integer,
    sequencial_titulo_pagar integer not null,
    codigo_tipo_baixa integer,
    data date not null,
    valor number,
    valor_liquido number,
    acrescimo1 number,
    acrescimo2 number,
    desconto1 number,
    desconto2 number
);

create table especie_movimento (
    codigo_especie_movimento integer primary key,
    descricao text not null
);

create table historico_bancario (
    codigo_historico integer primary key,
    descricao text not null,
    transferencia integer not null default 0,
    transferencia_automatica integer not null default 0,
    gera_movimento_contrapartida integer not null default 0
);

-- origem: B typed at the bank screen, C conciliation, R receipt, P payment, T transfer.
create table movimento_bancario (
    sequencial_movimento_bancario integer primary key,
    codigo_empresa integer not null,
    codigo_conta_bancaria integer,
    data date not null,
    valor number not null,
    tipo text,
    origem text not null,
    codigo_especie_movimento integer,
    codigo_historico integer,
    codigo_empenho integer,
    codigo_objeto_custo integer,
    id_movimento_contrapartida integer,
    documento text,
    complemento text
);

create table movimento_cheque_pre (
    sequencial_movimento_cheque_pre integer primary key,
    sequencial_movimento_bancario integer,
    numero_cheque text,
    data date,
    valor number
);

create table credito_indefinido (
    sequencial_credito_indefinido integer primary key,
    codigo_empresa integer,
    sequencial_movimento_bancario integer,
    data date,
    valor number
);

create table estorno_pagamento (
    sequencial_estorno_pagamento integer primary key,
    data date,
    id_movimento_estornado integer,
    id_movimento_gerado integer
);

create table estorno_pagamento_titulo (
    sequencial_estorno_pagamento integer not null,
    sequencial_titulo_pagar integer not null,
    primary key (sequencial_estorno_pagamento, sequencial_titulo_pagar)
);

create table conversao_titulo_pagar (
    sequencial_conversao integer primary key,
    codigo_empresa integer,
    data date not null
);

create table item_conversao_pagar (
    sequencial_item_conversao integer primary key,
    sequencial_conversao integer not null,
    sequencial_titulo_origem integer not null
);
)SQL";

// Every column that links a row to movimento_bancario is indexed, as are both sides of
// estorno_pagamento, so a bank movement can find the receipts, payments, pre-dated cheques,
// unmatched credits and reversals that refer to it. The invoice receipt and payment tables have no
// such column.
const char* const kFinIdx = R"SQL(
create index titulo_receber_empresa on titulo_receber (codigo_empresa, codigo_empresa_local);
create index relacionamento_titulo_receber_nota on relacionamento_titulo_receber (sequencial_nota_saida);
create index recebimento_titulo_titulo on recebimento_titulo (sequencial_titulo_receber, data);
create index recebimento_titulo_data on recebimento_titulo (data);
create index recebimento_titulo_movimento on recebimento_titulo (sequencial_movimento_bancario);
create index recebimento_titulo_cheque_titulo on recebimento_titulo_cheque (sequencial_titulo_receber, data);
create index recebimento_titulo_cheque_data on recebimento_titulo_cheque (data);
create index recebimento_fatura_titulo on recebimento_fatura (sequencial_titulo_receber, data);
create index recebimento_fatura_data on recebimento_fatura (data);
create index instrucao_titulo_titulo on instrucao_titulo (sequencial_titulo_receber, data);
create index titulo_pagar_empresa on titulo_pagar (codigo_empresa, codigo_empresa_local);
create index custo_titulo_pagar_titulo on custo_titulo_pagar (sequencial_titulo_pagar);
create index pagamento_titulo_titulo on pagamento_titulo (sequencial_titulo_pagar, data);
create index pagamento_titulo_data on pagamento_titulo (data);
create index pagamento_titulo_movimento on pagamento_titulo (sequencial_movimento_bancario);
create index pagamento_fatura_titulo on pagamento_fatura (sequencial_titulo_pagar, data);
create index pagamento_fatura_data on pagamento_fatura (data);
create index movimento_bancario_data on movimento_bancario (codigo_empresa, data);
create index movimento_cheque_pre_movimento on movimento_cheque_pre (sequencial_movimento_bancario);
create index credito_indefinido_movimento on credito_indefinido (sequencial_movimento_bancario);
create index estorno_pagamento_estornado on estorno_pagamento (id_movimento_estornado);
create index estorno_pagamento_gerado on estorno_pagamento (id_movimento_gerado);
create index item_conversao_pagar_origem on item_conversao_pagar (sequencial_titulo_origem);
)SQL";

// custo_titulo_pagar and movimento_bancario in karve_fin carry these codes. Each schema is a
// separate file, so no constraint links the codes across files.
const char* const kGer = R"SQL(
-- Expense accounts; codigo_empenho equals the analytic account's conta.
create table empenho (
    codigo_empenho integer primary key,
    descricao text not null,
    codigo_conta_contabil integer,
    ativo integer not null default 1
);

create table objeto_custo (
    codigo_objeto_custo integer primary key,
    descricao text not null,
    ativo integer not null default 1
);
)SQL";

// Empty, so index creation for karve_ger executes nothing, and only its analyze and journal-mode
// steps take effect.
const char* const kGerIdx = "";

// Points only at the static literals above and owns nothing.
struct SchemaText {
    const char* name;
    const char* tables;
    const char* indexes;
};

// Every schema with its statements, in the order the files are created.
const SchemaText kSchemas[] = {
    {"karve", kKarve, kKarveIdx}, {"karve_fis", kFis, kFisIdx}, {"karve_mat", kMat, kMatIdx},
    {"karve_ven", kVen, kVenIdx}, {"karve_fin", kFin, kFinIdx}, {"karve_ger", kGer, kGerIdx},
};

// Linear scan over the six entries with an exact, case-sensitive comparison, so "KARVE" finds
// nothing.
const SchemaText* find(const QString& schema) {
    for (const SchemaText& s : kSchemas)
        if (schema == QLatin1String(s.name))
            return &s;
    // An unknown name returns null here, and the public lookups turn that into a null QString.
    return nullptr;
}

} // namespace

const QStringList& StandInSchema::schemaNames() {
    // Built once, on the first call, and reused; C++ guarantees the static is initialised once
    // even with concurrent callers.
    static const QStringList names = [] {
        QStringList out;
        // The order follows kSchemas, so karve is always created and attached first and karve_ger
        // last.
        for (const SchemaText& s : kSchemas)
            out << QString::fromLatin1(s.name);
        return out;
    }();
    return names;
}

QString StandInSchema::fileName(const QString& schema) {
    // No check against the known names is made; "karve_fis" gives "karve_fis.db" and any other
    // text is suffixed the same way.
    return schema + QStringLiteral(".db");
}

QString StandInSchema::tableDdl(const QString& schema) {
    const SchemaText* s = find(schema);
    // The scripts use plain create table and the karve script inserts dual's single row, so
    // running a script a second time on the same file fails at its first create table.
    return s ? QString::fromUtf8(s->tables) : QString();
}

QString StandInSchema::sessionDdl() {
    // Every object here is created with if not exists, so running the script again on the same
    // connection changes nothing. Numeric affinity already stores '12.5' as a real, so the trigger
    // fires only for text that does not read as a number, such as '1.234,5'. The trigger then
    // calls the karve.converte_* functions, which must therefore exist on the connection before
    // any row is inserted.
    return QString::fromUtf8(kSession);
}

// Each statement is spelled "create index name on ...". The loader puts the schema in front of
// each index name by replacing that exact text, so a statement spelled any other way would not
// receive the schema.
QString StandInSchema::indexDdl(const QString& schema) {
    const SchemaText* s = find(schema);
    return s ? QString::fromUtf8(s->indexes) : QString();
}

} // namespace karve::standin
