-- Five thousand more romaneios of 2025 for watching the romaneio stock report work; every tenth
-- keeps a stock that disagrees with its entry and write-offs. PostgreSQL only (generate_series).
insert into ROM (FIL_COD, NUM, DTA, ENT_DTA, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, ENT_PSO_LIQ, ENT_PSO_BRU) select 1, 100000 + n, date '2025-01-01' + n % 365, date '2025-01-01' + n % 365, case when n % 10 = 0 then 55 else 60 end, 1080, 1152, 100, 1800, 1920 from generate_series(1, 5000) n;
insert into ROM_BXA (ROM_NUM, SEQ, DTA, QDE, PSO_LIQ, PSO_BRU) select 100000 + n, 1, date '2025-12-01', 40, 720, 768 from generate_series(1, 5000) n;
