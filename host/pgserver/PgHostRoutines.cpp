/*
 * Returns, as one SQL script, the functions the host's statements call on a PostgreSQL server,
 * created in schema karve and mostly named with quoted dotted names. inicia_sessao keeps the user,
 * company and number-format flag in session settings and creates the session's clausula_in table
 * behind a view that converts texts. Text-to-number and text-to-date conversions raise ORA- style
 * errors. The remaining functions cover stock balances, average costs, company permission, account
 * children, error messages and role passwords. The script is three raw strings joined, the middle
 * one filled by QString::arg with exact-sum expressions from PostgresExactSum.
 */
#include "PgHostRoutines.h"

#include "PostgresExactSum.h"

namespace karve::pgserver {

namespace {

using karve::db::PostgresExactSum;

// The movements up to each of the set functions' two days.
const QString kBeforeDay = QStringLiteral("m.data < floor($1) + 1");
const QString kBeforeOtherDay = QStringLiteral("m.data < floor($2) + 1");

} // namespace

// Only the middle string goes through arg. %1 and %2 are the exact weight sums up to the first and
// second day, and %3 and %4 the value sums. So saldos_anteriores reports weights and custos_medios
// divides value by weight for each day. The %s in set_role's format calls sits in the third
// string, which arg never touches. In set_role, the first hash is sha256(salt || password) and
// each further iteration hashes the previous hash, salt and password again. With iteracoes = 1 the
// loop does not run.
QString PgHostRoutines::definitions() {
    // Worked conversions: with karve.nls unset, ' 12,5 ' gives 12.5 and '.5' gives 0.5. With
    // karve.nls set to '1', '1.234,5' gives 1234.5, while '1.5' is still read as 1.5 by the
    // plain-decimal branch. converte_data('31/12/1899 12:00') gives 1 + 43200/86400 = 1.5,
    // counting days from 30/12/1899. '31/02/2024' raises ORA-01847 because that February ends on
    // the 29th. saldos_estoque_atual sums whole quantities below 2^20 = 1048576 as doubles and
    // adds any other quantities as numeric.
    return QStringLiteral(R"SQL(
-- Session state lives in the session's settings: karve.usuario (the host's
-- user), karve.empresa (get/set_empresa), karve.nls (set_nls_parameters).
CREATE FUNCTION karve.clausula_in_converte() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO pg_temp.clausula_in (chave, numero, data, caracter)
    VALUES (karve.converte_numero(NEW.chave)::bigint, karve.converte_numero(NEW.numero),
            karve.converte_data(NEW.data), NULLIF(NEW.caracter, ''));
    RETURN NEW;
END
$$;

-- Every connection calls it once: the value lists are the session's own
-- temporary table, written through a view that converts texts.
CREATE FUNCTION karve.inicia_sessao(usuario text) RETURNS integer LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('karve.usuario', upper(usuario), false);
    PERFORM set_config('karve.empresa', '', false);
    PERFORM set_config('karve.nls', '', false);
    IF to_regclass('pg_temp.clausula_in') IS NULL THEN
        CREATE TEMPORARY TABLE clausula_in (
            chave bigint, numero double precision, data karve.data, caracter text);
        CREATE INDEX clausula_in_chave ON pg_temp.clausula_in (chave, numero);
        CREATE TEMPORARY VIEW clausula_in_entrada AS
            SELECT chave::text AS chave, numero::text AS numero, data::text AS data, caracter
              FROM pg_temp.clausula_in;
        CREATE TRIGGER clausula_in_converte INSTEAD OF INSERT ON pg_temp.clausula_in_entrada
            FOR EACH ROW EXECUTE FUNCTION karve.clausula_in_converte();
    END IF;
    RETURN NULL;
END
$$;

-- Number text: sign, digits, one decimal separator; once the session's
-- formats are set ',' is the decimal separator and '.' groups thousands in threes.
CREATE FUNCTION karve.converte_numero(texto text) RETURNS double precision
LANGUAGE plpgsql STABLE AS $$
DECLARE
    s text := btrim(texto, E' \t\n\r');
    nls boolean := coalesce(current_setting('karve.nls', true), '') = '1';
BEGIN
    IF s IS NULL OR s = '' THEN
        RETURN NULL;
    END IF;
    IF s ~ '^[+-]?[0-9]+([.,][0-9]*)?$' AND (NOT nls OR s !~ '\.') THEN
        RETURN replace(s, ',', '.')::double precision;
    END IF;
    IF s ~ '^[+-]?[0-9]+\.[0-9]*$' THEN
        -- a plain '.' decimal is always read, as the stand-in's column affinity does
        RETURN s::double precision;
    END IF;
    IF nls AND s ~ '^[+-]?[0-9]{1,3}(\.[0-9]{3})+(,[0-9]*)?$' THEN
        RETURN replace(replace(s, '.', ''), ',', '.')::double precision;
    END IF;
    IF NOT nls AND s ~ '^[+-]?[.,][0-9]+$' THEN
        RETURN replace(s, ',', '.')::double precision;
    END IF;
    IF nls AND s ~ '^[+-]?,[0-9]+$' THEN
        RETURN replace(s, ',', '.')::double precision;
    END IF;
    RAISE EXCEPTION USING MESSAGE = 'ORA-01722: invalid number';
END
$$;

-- Date text dd/mm/yyyy, optionally followed by hh:mm or hh:mm:ss.
CREATE FUNCTION karve.converte_data(texto text) RETURNS double precision
LANGUAGE plpgsql STABLE AS $$
DECLARE
    s text := btrim(texto, E' \t\n\r');
    m text[];
    dia int; mes int; ano int; hora int := 0; minuto int := 0; segundo int := 0;
BEGIN
    IF s IS NULL OR s = '' THEN
        RETURN NULL;
    END IF;
    m := regexp_match(s, '^([0-9]{1,2})/([0-9]{1,2})/([0-9]{1,4})(.*)$');
    IF m IS NULL THEN
        RAISE EXCEPTION USING MESSAGE =
            'ORA-01858: a non-numeric character was found where a numeric was expected';
    END IF;
    dia := m[1]::int; mes := m[2]::int; ano := m[3]::int;
    IF m[4] <> '' THEN
        IF m[4] !~ '^ ' THEN
            RAISE EXCEPTION USING MESSAGE =
                'ORA-01830: date format picture ends before converting entire input string';
        END IF;
        m := regexp_match(m[4], '^ +([0-9]{1,2}):([0-9]{1,2})(:([0-9]{1,2}))?(.*)$');
        IF m IS NULL THEN
            RAISE EXCEPTION USING MESSAGE =
                'ORA-01858: a non-numeric character was found where a numeric was expected';
        END IF;
        IF m[5] <> '' THEN
            RAISE EXCEPTION USING MESSAGE =
                'ORA-01830: date format picture ends before converting entire input string';
        END IF;
        hora := m[1]::int; minuto := m[2]::int; segundo := coalesce(m[4]::int, 0);
    END IF;
    IF mes < 1 OR mes > 12 THEN
        RAISE EXCEPTION USING MESSAGE = 'ORA-01843: not a valid month';
    END IF;
    IF ano < 1 THEN
        RAISE EXCEPTION USING MESSAGE =
            'ORA-01841: (full) year must be between -4713 and +9999, and not be 0';
    END IF;
    IF dia < 1 OR dia > extract(day FROM (make_date(ano, mes, 1) + interval '1 month - 1 day')) THEN
        RAISE EXCEPTION USING MESSAGE =
            'ORA-01847: day of month must be between 1 and last day of month';
    END IF;
    IF hora > 23 THEN
        RAISE EXCEPTION USING MESSAGE = 'ORA-01850: hour must be between 0 and 23';
    END IF;
    IF minuto > 59 THEN
        RAISE EXCEPTION USING MESSAGE = 'ORA-01851: minutes must be between 0 and 59';
    END IF;
    IF segundo > 59 THEN
        RAISE EXCEPTION USING MESSAGE = 'ORA-01852: seconds must be between 0 and 59';
    END IF;
    RETURN (make_date(ano, mes, dia) - DATE '1899-12-30')
           + (hora * 3600 + minuto * 60 + segundo) / 86400.0::double precision;
END
$$;

CREATE FUNCTION karve."karve_mat.pkg_saldo_estoque.ppl_saldo_estoque_atual"(
    empresa bigint, almoxarifado bigint, material bigint, dia double precision)
RETURNS TABLE (quantidade double precision) LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT sum(m.quantidade::numeric)::double precision FROM karve_mat.movimento_estoque m
     WHERE m.codigo_empresa = $1 AND m.codigo_almoxarifado = $2 AND m.codigo_material = $3
       AND m.data < floor($4) + 1
    HAVING count(*) > 0
$$;

CREATE FUNCTION karve."karve_mat.saldo_anterior"(
    material bigint, almoxarifado bigint, dia double precision)
RETURNS double precision LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT sum(m.peso::numeric)::double precision FROM karve_mat.movimento_estoque m
     WHERE m.codigo_almoxarifado = $2 AND m.codigo_material = $1 AND m.data < floor($3) + 1
$$;

-- The same balance under the name the closing stock asks for.
CREATE FUNCTION karve."karve_mat.estoque_atual_almoxarifado"(
    material bigint, almoxarifado bigint, dia double precision)
RETURNS double precision LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT karve."karve_mat.saldo_anterior"($1, $2, $3)
$$;

-- Costs and weights are exact decimal sums, as the server adds them: the
-- quotient does not depend on the plan that reads them.
CREATE FUNCTION karve."karve_mat.custo_medio"(
    material bigint, dia double precision, empresa bigint)
RETURNS double precision LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN sum(m.peso::numeric) <> 0
                THEN sum(m.valor::numeric)::double precision
                     / sum(m.peso::numeric)::double precision END
      FROM karve_mat.movimento_estoque m
     WHERE m.codigo_empresa = $3 AND m.codigo_material = $1 AND m.data < floor($2) + 1
       AND m.peso > 0
$$;

-- The same balances and costs for every key at once, for two days in one
-- read of the movements (the second day may be null): a statement that asks
-- for many keys joins these instead of calling the routines once per row. A
-- key without movements by a day has null for that day, as the routines
-- answer null (or no row) for it.
CREATE FUNCTION karve."karve_mat.pkg_saldo_estoque.saldos_estoque_atual"(
    dia double precision, outro_dia double precision)
RETURNS TABLE (empresa bigint, almoxarifado bigint, material bigint, valor double precision,
               valor_outro_dia double precision)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    -- Quantities are mostly whole numbers: below 2^20 their sum as doubles is
    -- exact, the same as their decimal sum, at a fraction of its cost; the
    -- other quantities of a key are added as decimals, with that exact whole
    -- part joining them.
    SELECT m.codigo_empresa, m.codigo_almoxarifado, m.codigo_material,
           CASE WHEN count(*) FILTER (WHERE m.data < floor($1) + 1
                                      AND NOT (m.quantidade = trunc(m.quantidade)
                                               AND abs(m.quantidade) < 1048576)) = 0
                THEN sum(m.quantidade) FILTER (WHERE m.data < floor($1) + 1)
                ELSE (coalesce(sum(m.quantidade) FILTER (WHERE m.data < floor($1) + 1
                                   AND m.quantidade = trunc(m.quantidade)
                                   AND abs(m.quantidade) < 1048576), 0)::bigint::numeric
                      + sum(m.quantidade::numeric) FILTER (WHERE m.data < floor($1) + 1
                                   AND NOT (m.quantidade = trunc(m.quantidade)
                                            AND abs(m.quantidade) < 1048576)))::double precision
           END,
           CASE WHEN count(*) FILTER (WHERE m.data < floor($2) + 1
                                      AND NOT (m.quantidade = trunc(m.quantidade)
                                               AND abs(m.quantidade) < 1048576)) = 0
                THEN sum(m.quantidade) FILTER (WHERE m.data < floor($2) + 1)
                ELSE (coalesce(sum(m.quantidade) FILTER (WHERE m.data < floor($2) + 1
                                   AND m.quantidade = trunc(m.quantidade)
                                   AND abs(m.quantidade) < 1048576), 0)::bigint::numeric
                      + sum(m.quantidade::numeric) FILTER (WHERE m.data < floor($2) + 1
                                   AND NOT (m.quantidade = trunc(m.quantidade)
                                            AND abs(m.quantidade) < 1048576)))::double precision
           END
      FROM karve_mat.movimento_estoque m
     WHERE m.data < greatest(floor($1), floor($2)) + 1
     GROUP BY m.codigo_empresa, m.codigo_almoxarifado, m.codigo_material
$$;

)SQL")
           // The set functions' balances and costs: exact sums of the
           // movements of every key, for two days in one read.
           + QStringLiteral(
                 R"SQL(CREATE FUNCTION karve."karve_mat.saldos_anteriores"(dia double precision,
                                                    outro_dia double precision)
RETURNS TABLE (material bigint, almoxarifado bigint, valor double precision,
               valor_outro_dia double precision)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT m.codigo_material, m.codigo_almoxarifado, %1, %2
      FROM karve_mat.movimento_estoque m
     WHERE m.data < greatest(floor($1), floor($2)) + 1
     GROUP BY m.codigo_material, m.codigo_almoxarifado
$$;

CREATE FUNCTION karve."karve_mat.custos_medios"(dia double precision, outro_dia double precision)
RETURNS TABLE (material bigint, empresa bigint, valor double precision,
               valor_outro_dia double precision)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT m.codigo_material, m.codigo_empresa,
           CASE WHEN %1 <> 0 THEN %3 / %1 END,
           CASE WHEN %2 <> 0 THEN %4 / %2 END
      FROM karve_mat.movimento_estoque m
     WHERE m.data < greatest(floor($1), floor($2)) + 1 AND m.peso > 0
     GROUP BY m.codigo_material, m.codigo_empresa
$$;

)SQL")
                 .arg(PostgresExactSum::of(QStringLiteral("m.peso"), kBeforeDay),
                      PostgresExactSum::of(QStringLiteral("m.peso"), kBeforeOtherDay),
                      PostgresExactSum::of(QStringLiteral("m.valor"), kBeforeDay),
                      PostgresExactSum::of(QStringLiteral("m.valor"), kBeforeOtherDay)) +
           QStringLiteral(
               R"SQL(CREATE FUNCTION karve."karve_mat.pkg_conta_corrente_estoque.quantidade_convertida"(
    material bigint, quantidade double precision, unidade text)
RETURNS double precision LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT $2 * coalesce((SELECT c.fator FROM karve_mat.conversao_unidade c
                           WHERE c.codigo_material = $1 AND c.unidade = $3 LIMIT 1), 1)
$$;

CREATE FUNCTION karve."karve.permissao_empresa"(empresa bigint)
RETURNS integer LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM karve.usuario_empresa u
                              WHERE upper(u.usuario) = current_setting('karve.usuario', true)
                                AND u.codigo_empresa = $1) THEN 1 ELSE 0 END
$$;

-- Children sort between "<cls>." and "<cls>/" ('/' follows '.'), so "1.10"
-- is no child of "1.1".
CREATE FUNCTION karve."karve_fis.pkg_conta_contabil.possui_filhos"(conta bigint)
RETURNS integer LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN EXISTS (
        SELECT 1 FROM karve_fis.conta_contabil c
          JOIN karve_fis.conta_contabil f ON f.codigo_empresa = c.codigo_empresa
         WHERE c.codigo_conta_contabil = $1
           AND f.classificacao COLLATE "C" >= (c.classificacao || '.') COLLATE "C"
           AND f.classificacao COLLATE "C" < (c.classificacao || '/') COLLATE "C")
    THEN 1 ELSE 0 END
$$;

CREATE FUNCTION karve."karve.pkg_karve.get_empresa"() RETURNS double precision
LANGUAGE sql STABLE AS $$
    SELECT nullif(current_setting('karve.empresa', true), '')::double precision
$$;

CREATE FUNCTION karve."karve.pkg_karve.set_empresa"(empresa double precision)
RETURNS integer LANGUAGE sql VOLATILE AS $$
    SELECT set_config('karve.empresa', coalesce($1::text, ''), false);
    SELECT NULL::integer
$$;

CREATE FUNCTION karve."karve.pkg_karve.set_empresa"(empresa text)
RETURNS integer LANGUAGE sql VOLATILE AS $$
    SELECT karve."karve.pkg_karve.set_empresa"(karve.converte_numero($1))
$$;

CREATE FUNCTION karve."karve.set_nls_parameters"() RETURNS integer
LANGUAGE sql VOLATILE AS $$
    SELECT set_config('karve.nls', '1', false);
    SELECT NULL::integer
$$;

CREATE FUNCTION karve."karve.pkg_erro.mensagem_erro"(mensagem text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_codigo text;
    texto text;
BEGIN
    IF mensagem IS NULL THEN
        RETURN NULL;
    END IF;
    FOR v_codigo IN SELECT r[1] FROM regexp_matches(mensagem, '\m((ORA|KARVE)-[0-9]{5})\M', 'g') r
    LOOP
        SELECT e.mensagem INTO texto FROM karve.mensagem_erro e WHERE e.codigo = v_codigo;
        IF texto IS NOT NULL THEN
            RETURN texto;
        END IF;
    END LOOP;
    RETURN mensagem;
END
$$;

CREATE FUNCTION karve."karve_fis.pkg_inconsistencia_contabil.grava_inconsistencia"()
RETURNS integer LANGUAGE sql VOLATILE AS $$
    INSERT INTO karve_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM karve_fis.inconsistencia_pendente ORDER BY sequencial;
    SELECT NULL::integer
$$;

CREATE FUNCTION karve."karve_fis.pkg_inconsistencia_contabil.zera_inconsistencia"()
RETURNS integer LANGUAGE sql VOLATILE AS $$
    DELETE FROM karve_fis.inconsistencia_pendente;
    SELECT NULL::integer
$$;

-- The role's password is checked against its iterated SHA-256 (salt given as text).
CREATE FUNCTION karve.set_role(papel text, senha text) RETURNS integer
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v_nome text := upper(btrim(papel));
    linha record;
    sal bytea;
    segredo bytea;
    h bytea;
BEGIN
    SELECT p.sal, p.iteracoes, p.hash_senha INTO linha FROM karve.papel_banco p WHERE p.nome = v_nome;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING MESSAGE = format('ORA-01919: role ''%s'' does not exist', v_nome);
    END IF;
    IF senha IS NULL THEN
        RAISE EXCEPTION USING MESSAGE =
            format('ORA-01979: missing or invalid password for role ''%s''', v_nome);
    END IF;
    sal := convert_to(linha.sal, 'UTF8');
    segredo := convert_to(senha, 'UTF8');
    h := sha256(sal || segredo);
    FOR i IN 2..linha.iteracoes LOOP
        h := sha256(h || sal || segredo);
    END LOOP;
    IF encode(h, 'hex') <> linha.hash_senha THEN
        RAISE EXCEPTION USING MESSAGE =
            format('ORA-01979: missing or invalid password for role ''%s''', v_nome);
    END IF;
    PERFORM set_config('karve.papel', v_nome, false);
    RETURN NULL;
END
$$;
)SQL");
}

} // namespace karve::pgserver
