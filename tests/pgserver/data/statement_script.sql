-- Documents a user adds to the demo with date literals, some with a time of
-- day on the edges of the first half of 2025: stock movements, and a payable
-- split to an expense account with its payment.
insert into karve_mat.movimento_estoque (sequencial_movimento, codigo_empresa,
    codigo_almoxarifado, codigo_material, data, quantidade, peso, valor)
    values (90001, 1, 2, 1104, date '2024-12-31' + 0.75, 5, 5, 50.25);
insert into karve_mat.movimento_estoque (sequencial_movimento, codigo_empresa,
    codigo_almoxarifado, codigo_material, data, quantidade, peso, valor)
    values (90002, 1, 2, 1104, to_date('01/01/2025 00:00', 'dd/mm/yyyy hh24:mi'), 3, 3, 31.5);
insert into karve_mat.movimento_estoque (sequencial_movimento, codigo_empresa,
    codigo_almoxarifado, codigo_material, data, quantidade, peso, valor)
    select 90003, 1, 2, 1104, last_day(date '2025-06-01') + 0.5, -2, -2, 0 from dual;
insert into karve_mat.movimento_estoque (sequencial_movimento, codigo_empresa,
    codigo_almoxarifado, codigo_material, data, quantidade, peso, valor)
    select 90004, 1, 2, 1104,
           add_months(to_date('31/05/2025 23:59:59', 'dd/mm/yyyy hh24:mi:ss'), 1), 1, 1, 12.34
      from dual;
insert into karve_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa,
    codigo_empresa_local, codigo_especie, codigo_fornecedor, sequencial_nota_entrada,
    numero_titulo, data_emissao, data_vencimento, data_criacao, valor)
    values (90001, 1, 1, 1, 1, null, '9001/1', date '2025-06-02',
            trunc(date '2025-06-15', 'MM') + 19, to_date('02/06/2025 18:00', 'dd/mm/yyyy hh24:mi'),
            1234.56);
insert into karve_fin.custo_titulo_pagar (sequencial_custo_titulo, sequencial_titulo_pagar,
    codigo_empenho, codigo_objeto_custo, valor) values (90001, 90001, 441, 2, 1234.56);
insert into karve_fin.pagamento_titulo (sequencial_pagamento, sequencial_titulo_pagar, data,
    valor, valor_liquido)
    values (90001, 90001, date '2025-06-29' + 13 / 24, 1234.56, 1234.56);
