-- A small installation to try the tool on: branch 1 of Pomar_Coxilha_Fria at data version 15
-- (stored enciphered), a few products, romaneios and labels. Some rows carry the stock and weight
-- inconsistencies that the data corrections of an update fix.
insert into FIL (COD, NME, SGL, CTL_EST) values (1, 'Pomar_Coxilha_Fria', 'PCF', 'Sim');
insert into FIL (COD, NME, SGL, CTL_EST) values (2, 'Pomar_Coxilha_Fria', 'PC2', 'Não');
insert into CFG (VER_DAD) values ('4D3C14');
insert into PRM_GER (PST_BKP) values ('D:\Backup\');
insert into USU (IDT, NME, ADM, BLQ) values ('ADMIN', 'Administrador', 'Sim', 'Não');
insert into USU (IDT, NME, ADM, BLQ) values ('EXPEDICAO', 'Expedição', 'Não', 'Não');
insert into USU (IDT, NME, ADM, BLQ) values ('ANTIGO', 'Usuário antigo', 'Sim', 'Sim');
insert into TEL (NUM, NME, DES) values (1, 'frm_Rom', 'Romaneios');
insert into TEL (NUM, NME, DES) values (2, 'frm_Pdt', 'Produtos');
insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (1, 'ADMIN', 1);
insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (1, 'EXPEDICAO', 1);
insert into USU_LOG (PID, USU, CPU, TRS, LGN) values (4312, 'EXPEDICAO', 'BALANCA01', 1, '12/12/2026 07:45:10');
-- Products: kilos with a unit weight that should not be there (TPO_COD < 6), boxes with weights.
insert into PDT (FIL_COD, COD, NME, TPO_COD, UND_SGL, PSO_COD, PSO_LIQ, PSO_AGR) values (1, 101, 'Maçã Gala Cat 1 granel', 2, 'kg', 3, 1, null);
insert into PDT (FIL_COD, COD, NME, TPO_COD, UND_SGL, PSO_COD, PSO_LIQ, PSO_AGR) values (1, 102, 'Maçã Fuji Cat 1 cx 18 kg', 7, 'cx', 1, 18, 1.2);
insert into PDT (FIL_COD, COD, NME, TPO_COD, UND_SGL, PSO_COD, PSO_LIQ, PSO_AGR) values (1, 103, 'Pera Williams cx 10 kg', 7, 'cx', 1, 10, 0.8);
insert into PDT (FIL_COD, COD, NME, TPO_COD, UND_SGL, PSO_COD, PSO_LIQ, PSO_AGR) values (1, 104, 'Maçã Gala Industria', 5, 'kg', null, null, null);
-- Romaneios: 5001 consistent; 5002 stock negative; 5003 no stock but weight left; 5004 stock null.
insert into ROM (FIL_COD, NUM, DTA, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, ENT_PSO_LIQ, ENT_PSO_BRU) values (1, 5001, '02/03/2026', 60, 1080, 1152, 100, 1800, 1920);
insert into ROM (FIL_COD, NUM, DTA, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, ENT_PSO_LIQ, ENT_PSO_BRU) values (1, 5002, '03/03/2026', -4, -72, -76.8, 80, 1440, 1536);
insert into ROM (FIL_COD, NUM, DTA, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, ENT_PSO_LIQ, ENT_PSO_BRU) values (1, 5003, '04/03/2026', 0, 35.5, 38, 50, 500, 540);
insert into ROM (FIL_COD, NUM, DTA, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, ENT_PSO_LIQ, ENT_PSO_BRU) values (1, 5004, '05/03/2026', null, null, null, 20, 200, 216);
insert into ROM_BXA (ROM_NUM, SEQ, DTA, QDE, PSO_LIQ, PSO_BRU) values (5001, 1, '10/03/2026', 40, 720, 768);
insert into ROM_BXA (ROM_NUM, SEQ, DTA, QDE, PSO_LIQ, PSO_BRU) values (5002, 1, '11/03/2026', 60, 1080, 1152);
insert into ROM_BXA (ROM_NUM, SEQ, DTA, QDE, PSO_LIQ, PSO_BRU) values (5003, 1, '12/03/2026', 50, 500, 540);
insert into PDT_PED_ITE_BXA (FIL_COD, PED_NUM, SEQ, PDT_COD, NUM, QDE, PSO_LIQ, PSO_BRU) values (1, 900, 1, 102, 5002, 24, 430, 460);
insert into PDT_PED_ITE_BXA (FIL_COD, PED_NUM, SEQ, PDT_COD, NUM, QDE, PSO_LIQ, PSO_BRU) values (1, 900, 2, 103, 5001, 0, 0, 0);
-- Labels: one without a quantity, one with weight but no quantity left.
insert into ETQ (FIL_COD, NUM, ROM_NUM, QDE, PSO) values (1, 700001, 5001, 18, 324);
insert into ETQ (FIL_COD, NUM, ROM_NUM, QDE, PSO) values (1, 700002, 5002, null, 12);
insert into ETQ (FIL_COD, NUM, ROM_NUM, QDE, PSO) values (1, 700003, 5003, 0, 9.5);
-- Romaneios for the balance: 5005 negative stock that entry minus write-offs puts at 10; 5006
-- stock without an entry quantity, left alone; 5007 a gross weight out of proportion.
insert into ROM (FIL_COD, NUM, DTA, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, ENT_PSO_LIQ, ENT_PSO_BRU) values (1, 5005, '06/03/2026', -3, -30, -33, 40, 400, 440);
insert into ROM (FIL_COD, NUM, DTA, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, ENT_PSO_LIQ, ENT_PSO_BRU) values (1, 5006, '07/03/2026', 5, 90, 96, 0, 0, 0);
insert into ROM (FIL_COD, NUM, DTA, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, ENT_PSO_LIQ, ENT_PSO_BRU) values (1, 5007, '08/03/2026', 10, 180, 200, 20, 360, 384);
insert into ROM_BXA (ROM_NUM, SEQ, DTA, QDE, PSO_LIQ, PSO_BRU) values (5005, 1, '13/03/2026', 30, 300, 330);
-- Screens, grants and reports: a second stock-controlling branch, one more administrator, two
-- clerks, and the romaneios' entry dates.
insert into FIL (COD, NME, SGL, CTL_EST) values (3, 'Pomar_Coxilha_Fria', 'PC3', 'Sim');
insert into USU (IDT, NME, ADM, BLQ) values ('GERENTE', 'Gerente da Packing', 'Sim', 'Não');
insert into USU (IDT, NME, ADM, BLQ) values ('BALANCA', 'Balança', 'Não', 'Não');
insert into USU (IDT, NME, ADM, BLQ) values ('FINANCEIRO', 'Financeiro', 'Não', 'Sim');
insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (3, 'BALANCA', 440);
update ROM set ENT_DTA = DTA;
