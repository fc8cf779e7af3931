-- A data script as a user loads one: date literals, to_date, date arithmetic,
-- inserts and selects of dates and of expressions over them.
insert into karve_mat.movimento_estoque (sequencial_movimento, codigo_empresa,
    codigo_almoxarifado, codigo_material, data, quantidade, peso, valor)
    values (81, 8, 8, 98, date '2025-01-31', 1, 1, 10);
insert into karve_mat.movimento_estoque (sequencial_movimento, codigo_empresa,
    codigo_almoxarifado, codigo_material, data, quantidade, peso, valor)
    values (82, 8, 8, 98, to_date('29/02/2024 13:45', 'dd/mm/yyyy hh24:mi'), 2, 2, 20);
insert into karve_mat.movimento_estoque (sequencial_movimento, codigo_empresa,
    codigo_almoxarifado, codigo_material, data, quantidade, peso, valor)
    select 83, 8, 8, 98, date '2025-03-15' + 0.25, 3, 3, 0 from dual;
select m.sequencial_movimento seq, m.data, m.data + 1 amanha, trunc(m.data, 'MM') mes,
       add_months(m.data, 1) mais_um_mes, last_day(m.data) fim, trunc(m.data) - date '2024-01-01' dias,
       case when m.valor > 1 then m.data end caro, nvl(null, m.data) nvl_data,
       to_char(m.data, 'dd/mm/yyyy hh24:mi') texto, m.valor
  from karve_mat.movimento_estoque m
 where m.codigo_material = 98 and m.data >= to_date('01/01/2024', 'dd/mm/yyyy')
 order by m.data;
select max(data) ultima, min(data) - 1 vespera, (select min(m2.data) from
       karve_mat.movimento_estoque m2 where m2.codigo_material = 98) primeira,
       count(*) quantos
  from karve_mat.movimento_estoque where codigo_material = 98;
select v.d + 7 semana, v.d - v.d zero from (select trunc(m.data) d from
       karve_mat.movimento_estoque m where m.codigo_material = 98
       and m.data < date '2025-01-01') v;
select to_date('2025-04-01', 'yyyy-mm-dd') - 1 ontem, date '2025-12-31' + 1 ano_novo,
       trunc(sysdate) - trunc(sysdate) hoje, null nada from dual;
delete from karve_mat.movimento_estoque where codigo_material = 98;
