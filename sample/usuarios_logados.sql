-- Users logged in to the ERP, for trying the logged-users window: replaces whatever USU_LOG holds.
-- Off Windows a disconnect ends only processes of the ERP's client program (MANUTENCAO_CLIENTE_ERP),
-- so these process numbers never end anything else on this machine.
delete from USU_LOG;
insert into USU_LOG (PID, USU, CPU, TRS, LGN) values (4312, 'EXPEDICAO', 'BALANCA01', 1, '12/12/2026 07:45:10');
insert into USU_LOG (PID, USU, CPU, TRS, LGN) values (5120, 'ADMIN', 'ESCRITORIO', 3, '12/12/2026 08:02:37');
insert into USU_LOG (PID, USU, CPU, TRS, LGN) values (6088, 'CLASSIFICACAO', 'PACKING-02', 2, '12/12/2026 06:58:04');
insert into USU_LOG (PID, USU, CPU, TRS, LGN) values (7731, 'EXPEDICAO', 'D''AVILA-NOTE', 1, '11/12/2026 17:20:45');
