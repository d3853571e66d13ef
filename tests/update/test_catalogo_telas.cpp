/*
 * Checks the screen catalogue returned by Catalogo_Telas and looked up by Tela_Do_Catalogo against
 * expectations held here. The expected number-to-code map is built by listedCodes from three raw
 * text lists parsed with a regular expression, plus the InFull table, which alone carries titles.
 * Separate tests then check the exact titles in InFull, the four numeric ranges with their gaps
 * and the code prefixes each range allows, and the title-composition rule for the remaining
 * screens. departs marks the InFull entries numbered 100 or more that are excused from that rule.
 * Nothing here writes to the catalogue, so the tests do not depend on their order.
 */
#include "update/Catalogo_Telas.h"

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// One expected screen: its number, code and exact title, all kept as UTF-16 literals so they go to
// QString::fromUtf16 unchanged.
struct Listed {
    int number;
    const char16_t* code;
    const char16_t* title;
};

// The screens whose titles the ERP fixes: entries 1 to 42, the two titles given as examples of the
// rule, and the titles that depart from it.
const Listed InFull[] = {
    {1, u"CRA_EBL", u"Crachá da Embaladora"},
    {3, u"USU_LOG", u"Usuário Logados"},
    {4, u"EXC_ETQ", u"Exclusão de Etiqueta"},
    {5, u"EXC_ETQ_BXA", u"Exclusão de Etiqueta - Baixa"},
    {6, u"EXC_ETQ_ENT", u"Exclusão de Etiqueta - Entrada"},
    {7, u"EXC_ETQ_TNF", u"Exclusão de Etiqueta - Transferência"},
    {8, u"EXC_PDT_PED_ITE_BXA", u"Exclusão da Baixa dos Itens do Pedido Ticket"},
    {9, u"EXC_ROM_BXA", u"Exclusão de Romaneio - Baixa"},
    {10, u"EXC_ROM_TNF", u"Exclusão de Romaneio - Transferência"},
    {11, u"ITG_ARQ", u"Integração - Cadastros"},
    {12, u"EXP_COL", u"Exportação - Colhedores"},
    {13, u"EXP_PED", u"Exportação - Pedido"},
    {14, u"EXP_NTA", u"Exportação - Nota Fiscal"},
    {15, u"IMP_PED", u"Importação - Pedido"},
    {16, u"INF_ETQ_ATU", u"Informação da Etiqueta - Atual"},
    {17, u"INF_ETQ_BXA", u"Informação da Etiqueta - Baixa"},
    {18, u"INF_ETQ_ENT", u"Informação da Etiqueta - Entrada"},
    {19, u"INF_ETQ_TNF", u"Informação da Etiqueta - Transferência"},
    {20, u"INF_ROM_ATU", u"Informação do Romaneio - Atual"},
    {21, u"INF_ROM_BXA", u"Informação do Romaneio - Baixa"},
    {22, u"INF_ROM_ENT", u"Informação do Romaneio - Entrada"},
    {23, u"INF_ROM_TNF", u"Informação do Romaneio - Transferência"},
    {24, u"INF_VEN", u"Informação de Venda"},
    {25, u"PRM_DSV", u"Parâmetro do Desvio de Classificação"},
    {26, u"EXC_PED_TKT_ITE_CAR",
     u"Exclusão da Baixa dos Itens Carregados no Pedido Ticket (Carga Real)"},
    {27, u"PRM_GER", u"Parâmetros Gerais"},
    {28, u"INF_AMX_TNF_REQ_COM_BXA", u"Informação de Requisição de Compra - Baixa"},
    {29, u"GER_BOL", u"Geração de Boleto"},
    {30, u"GER_REM", u"Geração de Remessa"},
    {31, u"BOL_RET", u"Importação de Retorno do Banco"},
    {32, u"IMP_CLT", u"Importação - Coletor"},
    {34, u"GER_ETQ", u"Geração de Etiqueta"},
    {35, u"INF_CTA_CXA_ITE_BXA", u"Informação de Conta/Caixa - Baixa"},
    {36, u"INF_CNC_BCA_PGT_RCB_BXA", u"Informação de Conciliação Bancária - Baixa"},
    {37, u"IMP_ETQ", u"Impressão de Etiqueta"},
    {38, u"IMP_ROM", u"Impressão de Romaneio"},
    {39, u"IMP_SEL", u"Impressão de Selos"},
    {40, u"INU_NFE", u"Inutilização de Numeração de NF-e"},
    {41, u"INF_LCT_PAR_CNC_BCA_ITE_BXA", u"Informação de Parcela - Baixa"},
    {42, u"PRM_COL", u"Parâmetro de Colheita"},
    {107, u"CAD_CAM_ITE", u"Cadastro de Câmara - Anos"},
    {111, u"CAD_EPT", u"Cadastro de Empreiteiro"},
    {148, u"CAD_AMX_BXA_PRM", u"Cadastro dos Parâmetros de Cálculo para Baixa de Estoque"},
    {160, u"CAD_PDT_ITE", u"Cadastro de Produto - Itens da Composição"},
    {179, u"CAD_POM_ACT_V01_TAB_FRI", u"Cadastro de Pomar - Tabela de Acerto - Frio"},
    {182, u"CAD_ACT_TAB_CUS", u"Cadastro da Tabela de Custo"},
    {183, u"CAD_ACT_TAB_CUS_ITE", u"Cadastro da Tabela de Custo (Composição)"},
    {186, u"CAD_QUI", u"Cadastro Químico"},
    {200, u"CAD_EPT", u"Cadastro de Empreiteiro"},
    {205, u"CAD_TMP_AMB", u"Cadastro de Tempertura Ambiente"},
    {400, u"MVT_FIT_RCT", u"Movimento Fitossanitário - Receituário"},
    {404, u"MVT_CQT_CAM", u"Movimento de Controle de Qualidade na Câmara"},
    {414, u"MVT_ACT_V01", u"Movimento de Acerto com Produtor - Venda (Modelo 01)"},
    {446, u"MVT_ETQ_ALT", u"Movimento de Alteração de Etiqueta"},
    {479, u"MVT_CHQ_CPS", u"Movimento de Compensação de Cheques"},
    {734, u"REL_ETQ_VSM", u"Relatório de Vasilhame - Entrada"},
    {757, u"REL_ACT_V01", u"Relatório de Acerto de Produtor - Venda (Modelo 01)"},
    {762, u"REL_QUI", u"Relatório de Grupo Químico"},
    {765, u"REL_TMP_AMB", u"Relatório de Temperatura Ambiente"},
    {781, u"REL_FIT_RCT", u"Relatório de Receituário Fitossanitário"},
    {808, u"REL_LCT_PAR", u"Relatório de Parcelas"},
    {830, u"REL_AMX_BXA_PRM", u"Relatório de Parâmetros - Baixa Almoxarifado"},
    {101, u"CAD_AGN_CNT", u"Cadastro de Agenda - Contatos"},
    {712, u"REL_ETQ_BXA", u"Relatório de Etiqueta - Baixa"},
};

// Numbers and codes of the registers, movements and reports, as the ERP lists them.
const char16_t* const Registers = uR"(
100 "CAD_AGN", 101 "CAD_AGN_CNT", 102 "CAD_ANA", 103 "CAD_LOT", 104 "CAD_PDT_CMP", 105 "CAD_CAL",
106 "CAD_CAM", 107 "CAD_CAM_ITE", 108 "CAD_CAT", 109 "CAD_CFA_CTB", 110 "CAD_CFOP", 111 "CAD_EPT",
112 "CAD_TUR", 113 "CAD_CID", 114 "CAD_CLA", 115 "CAD_CLI_FRN", 116 "CAD_CND", 117 "CAD_CND_PAR",
118 "CAD_VDD", 119 "CAD_CTB_CLA", 120 "CAD_DAD", 121 "CAD_DEF", 122 "CAD_DST", 123 "CAD_EMB",
124 "CAD_ENX", 125 "CAD_ETQ", 126 "CAD_DSB", 127 "CAD_EXP", 128 "CAD_ETR", 129 "CAD_ETR_ITE",
130 "CAD_FRE", 131 "CAD_FRT", 132 "CAD_EBL", 133 "CAD_ICMS", 134 "CAD_GRP_FIT", 135 "CAD_LUG",
136 "CAD_MCA", 137 "CAD_MTV", 138 "CAD_OPE", 139 "CAD_PAI", 140 "CAD_PDT", 141 "CAD_POM",
142 "CAD_PRD", 143 "CAD_PSO", 144 "CAD_QDR", 145 "CAD_QUA", 146 "CAD_AMO", 147 "CAD_RLC",
148 "CAD_AMX_BXA_PRM", 149 "CAD_TRA", 150 "CAD_TRT", 151 "CAD_UND", 152 "CAD_VEI", 153 "CAD_VRD",
154 "CAD_LOC", 155 "CAD_GRP_PDT", 156 "CAD_PDT_CFA", 157 "CAD_HST", 158 "CAD_IPT",
159 "CAD_TPO_DOC", 160 "CAD_PDT_ITE", 161 "CAD_PDT_COM", 162 "CAD_MSC", 163 "CAD_CST",
164 "CAD_CFA_LMT", 165 "CAD_FAB", 166 "CAD_TLH", 168 "CAD_ETD", 169 "CAD_FIL", 170 "CAD_PDT_VLR",
171 "CAD_DOC", 172 "CAD_APL", 173 "CAD_EPC", 174 "CAD_EQP", 175 "CAD_TPO_APL", 176 "CAD_TPO_RCT",
177 "CAD_GRP_PRV", 178 "CAD_RSP", 179 "CAD_POM_ACT_V01_TAB_FRI", 180 "CAD_CUS", 181 "CAD_GRP_CUS",
182 "CAD_ACT_TAB_CUS", 183 "CAD_ACT_TAB_CUS_ITE", 184 "CAD_ACT_TAB_POM", 185 "CAD_ACT_TAB_VRD",
186 "CAD_QUI", 187 "CAD_REE", 188 "CAD_PRV", 189 "CAD_SOL", 190 "CAD_STO", 191 "CAD_VLV",
192 "CAD_GRP_CFA", 193 "CAD_BCO", 194 "CAD_AGE", 195 "CAD_CTA_CXA", 196 "CAD_GRP_ACT",
197 "CAD_GRP_VRD", 198 "CAD_EMP", 199 "CAD_FUN", 200 "CAD_EPT", 201 "CAD_ACT_TAB_CAT",
202 "CAD_CTA_CXA_CNV", 203 "CAD_AUT_XML", 204 "CAD_TKN", 205 "CAD_TMP_AMB", 206 "CAD_CFA_FIN",
207 "CAD_CEN_CUS", 208 "CAD_UTL", 209 "CAD_PDT_UTL", 210 "CAD_GRP_FIN", 211 "CAD_GRP_FIN_SUB_GRP",
212 "CAD_GRP_FIN_TPO", 213 "CAD_IPI", 214 "CAD_PIS", 215 "CAD_COFINS")";
// Movements runs from 400 to 480 with no gap, 81 entries. Registers covers 100 to 215 without 167,
// 115 entries, and Reports covers 700 to 836, 137 entries. Together they give 333 numbers, and
// InFull adds the 40 numbers from 1 to 42 without 2 and 33, for the 373 the catalogue must hold.
const char16_t* const Movements = uR"(
400 "MVT_FIT_RCT", 401 "MVT_FIT_RCT_PDT", 402 "MVT_FIT_RCT_TPO_RCT", 403 "MVT_FIT_RCT_TRT",
404 "MVT_CQT_CAM", 405 "MVT_CQT_CAM_ANA", 406 "MVT_CQT_CAM_PSO", 407 "MVT_CQT_CLA",
408 "MVT_CQT_CLA_ANA", 409 "MVT_CQT_CLA_DSV", 410 "MVT_CTL_COL", 411 "MVT_CQT_RCB",
412 "MVT_CQT_RCB_ANA", 413 "MVT_CQT_RCB_FRT", 414 "MVT_ACT_V01", 415 "MVT_PED_DIG",
416 "MVT_PED_DIG_DAD", 417 "MVT_PED_DIG_ITE", 418 "MVT_PED_DIG_ITE_DIM", 419 "MVT_PED_DIG_TRA",
420 "MVT_ETQ_BXA", 421 "MVT_ETQ_EPT", 422 "MVT_ETQ_ENT", 423 "MVT_ETQ_VSM", 424 "MVT_ETQ_NFP",
425 "MVT_ETQ_TNF", 426 "MVT_PED_DIG_FAT", 427 "MVT_EBL_PRO", 428 "MVT_NTA_FIS",
429 "MVT_NTA_FIS_GER", 430 "MVT_NTA_FIS_IMP", 431 "MVT_NTA_FIS_FAT", 432 "MVT_PED_TKT_ITE_CAR",
433 "MVT_PED_TKT_FAT", 434 "MVT_PED_TKT", 435 "MVT_PED_TKT_DAD", 436 "MVT_PED_TKT_ITE",
437 "MVT_PED_TKT_ITE_BXA", 438 "MVT_PED_TKT_TRA", 439 "MVT_ROM_BXA", 440 "MVT_ROM_ENT",
441 "MVT_ROM_TNF", 442 "MVT_AMX_ENT", 443 "MVT_AMX_ENT_ITE", 444 "MVT_AMX_ENT_ITE_IPT",
445 "MVT_ETQ_FRE", 446 "MVT_ETQ_ALT", 447 "MVT_ETQ_PSO", 448 "MVT_ACT", 449 "MVT_PED_TKT_ITE_DEV",
450 "MVT_CQT_PTL", 451 "MVT_CQT_PTL_ANA", 452 "MVT_CQT_PTL_DEF", 453 "MVT_ACT_ADI",
454 "MVT_AMX_BXA", 455 "MVT_AMX_TNF", 456 "MVT_AMX_TNF_ITE", 457 "MVT_PED_DIG_DFR",
458 "MVT_PED_TKT_PGT", 459 "MVT_ETQ_PSO_PGT", 460 "MVT_REQ_COM", 461 "MVT_COT_COM",
462 "MVT_COT_COM_CFM", 463 "MVT_COT_COM_MAP", 464 "MVT_PED_COM", 465 "MVT_NTA_ENT",
466 "MVT_NTA_ENT_PED_COM_BXA", 467 "MVT_CTA_CXA", 468 "MVT_CTA_CXA_TNF", 469 "MVT_FLU_CXA",
470 "MVT_LCT", 471 "MVT_LCT_PAR_CNC_BCA", 472 "MVT_CNC_BCA", 473 "MVT_PGT_RCB",
474 "MVT_PGT_RCB_AUX", 475 "MVT_ROM_ENT_AUT", 476 "MVT_PED_DIG_AUT_XML",
477 "MVT_PED_TKT_AUT_XML", 478 "MVT_CHQ", 479 "MVT_CHQ_CPS", 480 "MVT_ACT_ADI_PGT")";
// Several numbers here, such as 712, 734, 757 and 830, also appear in InFull, which adds their
// titles.
const char16_t* const Reports = uR"(
700 "REL_AMX_BXA", 701 "REL_AMX_ENT", 702 "REL_AMX_EST", 703 "REL_AMX_TNF", 704 "REL_ANA",
705 "REL_CFA", 706 "REL_CQT_CAM", 707 "REL_CQT_CLA", 708 "REL_CQT_RCB", 709 "REL_DEF",
710 "REL_MTV", 711 "REL_ETQ", 712 "REL_ETQ_BXA", 713 "REL_ETQ_ENT", 714 "REL_ETQ_EST",
715 "REL_ETQ_VEN", 716 "REL_ETR", 717 "REL_FRE", 718 "REL_LOT", 719 "REL_NTA_FIS", 720 "REL_CFOP",
721 "REL_PDT", 722 "REL_CTA_CXA_ITE", 723 "REL_POM", 724 "REL_PRD", 725 "REL_ROM_TNF",
726 "REL_ROM_BXA", 727 "REL_ROM_ENT", 728 "REL_ROM_EST", 729 "REL_ROM_VEN", 730 "REL_RST",
731 "REL_VEI", 732 "REL_PED_TKT", 733 "REL_NTA_FAT", 734 "REL_ETQ_VSM", 735 "REL_VRD",
736 "REL_QDR", 737 "REL_FIT_RCT_TRT", 738 "REL_QUA", 739 "REL_CAT", 740 "REL_MCA", 741 "REL_CAL",
742 "REL_EMB", 743 "REL_UND", 744 "REL_PSO", 745 "REL_CID", 746 "REL_PAI", 747 "REL_ETQ_TNF",
748 "REL_ETD", 749 "REL_VDD", 750 "REL_AGN", 751 "REL_RSP", 752 "REL_GRP_FIT", 753 "REL_TRA",
754 "REL_CTR_CAR", 755 "REL_DOC", 756 "REL_SOL", 757 "REL_ACT_V01", 758 "REL_ACT_V01_CSL",
759 "REL_CQT_PTL", 760 "REL_EBL", 761 "REL_EBL_PRO", 762 "REL_QUI", 763 "REL_REE",
764 "REL_TPO_RCT", 765 "REL_TMP_AMB", 766 "REL_ACT", 767 "REL_ACT_TAB_POM", 768 "REL_ACT_TAB_VRD",
769 "REL_ACT_TAB_CUS", 770 "REL_CUS", 771 "REL_GRP_CUS", 772 "REL_USU", 773 "REL_CLA",
774 "REL_TUR", 775 "REL_TRT", 776 "REL_TPO_DOC", 777 "REL_TPO_APL", 778 "REL_TLH", 779 "REL_CHQ",
780 "REL_RLC", 781 "REL_FIT_RCT", 782 "REL_LUG", 783 "REL_GRP_CFA", 784 "REL_GRP_VRD",
785 "REL_FAB", 786 "REL_EXP", 787 "REL_EPC", 788 "REL_ENX", 789 "REL_APL", 790 "REL_COT_COM",
791 "REL_CND", 792 "REL_CTB_CLA", 793 "REL_CAM", 794 "REL_ICMS", 795 "REL_FRT", 796 "REL_AUT_XML",
797 "REL_DAD", 798 "REL_DSB", 799 "REL_EQP", 800 "REL_CFA_CTB", 801 "REL_OPE", 802 "REL_AMO",
803 "REL_PED_COM", 804 "REL_REQ_COM", 805 "REL_GRP_PRV", 806 "REL_PRV", 807 "REL_NTA_ENT",
808 "REL_LCT_PAR", 809 "REL_AGE", 810 "REL_BCO", 811 "REL_GRP_PDT", 812 "REL_CTA_CXA",
813 "REL_CNC_BCA", 814 "REL_FLU_CXA", 815 "REL_LCT", 816 "REL_PGT_RCB", 817 "REL_STO",
818 "REL_VLV", 819 "REL_GRP_ACT", 820 "REL_EMP", 821 "REL_FUN", 822 "REL_EPT", 823 "REL_PRM_COL",
824 "REL_CTL_COL", 825 "REL_ACT_TAB_CAT", 826 "REL_CFA_FIN", 827 "REL_CEN_CUS", 828 "REL_UTL",
829 "REL_PDT_UTL", 830 "REL_AMX_BXA_PRM", 831 "REL_GRP_FIN", 832 "REL_GRP_FIN_SUB_GRP",
833 "REL_GRP_FIN_TPO", 834 "REL_IPI", 835 "REL_PIS", 836 "REL_COFINS")";

// Parses each number "CODE" pair of the three lists into a map keyed by number. The EXPECT inside
// fails the calling test when a number repeats, because emplace then reports no insertion. InFull
// is merged afterwards with plain emplace, which keeps an existing entry. For numbers 1 to 42,
// InFull is therefore the only source. For higher numbers the list's code stands, and a
// disagreeing InFull code is caught instead by ListedTitlesAreExact.
std::map<int, QString> listedCodes() {
    std::map<int, QString> codes;
    // Built once. The first group takes the digits and the second takes a quoted code of capitals,
    // digits and underscores, so globalMatch skips the commas and line breaks between pairs.
    static const QRegularExpression entry(QStringLiteral("(\\d+) \"([A-Z0-9_]+)\""));
    for (const char16_t* list : {Registers, Movements, Reports})
        for (const auto& match : entry.globalMatch(QString::fromUtf16(list)))
            EXPECT_TRUE(codes.emplace(match.captured(1).toInt(), match.captured(2)).second);
    // 111 and 200 both carry CAD_EPT; they remain two keys because the map is keyed by number, not
    // by code.
    for (const Listed& screen : InFull)
        codes.emplace(screen.number, QString::fromUtf16(screen.code));
    return codes;
}

// True for screens numbered 100 or more that InFull lists, except 101 and 712, which InFull holds
// as examples that do follow the rule. For example, departs(107) is true because of its title
// Câmara - Anos, departs(101) is false, and departs(102) is false because InFull does not list it.
// The lookup is a linear scan of InFull.
bool departs(int number) {
    return number >= 100 && number != 101 && number != 712 &&
           std::any_of(std::begin(InFull), std::end(InFull),
                       [number](const Listed& s) { return s.number == number; });
}

} // namespace

// The map collapses repeated numbers, so the size check against 373 on the raw sequence is what
// catches a duplicate number in the catalogue. The map comparison then checks each number's code
// and that no number is missing or extra.
TEST(ScreenCatalogue, HoldsEveryListedNumberWithItsCode) {
    std::map<int, QString> catalogue;
    for (const Tela_Catalogo& screen : Catalogo_Telas())
        catalogue.emplace(screen.numero, QString::fromUtf16(screen.codigo));
    EXPECT_EQ(Catalogo_Telas().size(), 373u);
    EXPECT_EQ(catalogue, listedCodes());
}

// Each InFull entry must be found with the same code and title. ASSERT_NE ends the whole test at
// the first number not found, before screen is dereferenced.
TEST(ScreenCatalogue, ListedTitlesAreExact) {
    for (const Listed& listed : InFull) {
        SCOPED_TRACE(listed.number);
        const Tela_Catalogo* screen = Tela_Do_Catalogo(listed.number);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(QString::fromUtf16(screen->codigo).toUtf8(),
                  QString::fromUtf16(listed.code).toUtf8());
        EXPECT_EQ(QString::fromUtf16(screen->descricao).toUtf8(),
                  QString::fromUtf16(listed.title).toUtf8());
    }
    // Two numbers carry the same screen, and both are kept.
    EXPECT_EQ(QString::fromUtf16(Tela_Do_Catalogo(111)->descricao),
              QString::fromUtf16(Tela_Do_Catalogo(200)->descricao));
}

// Walks each number from first to last of every range. A number must be missing exactly when it is
// in absent, and a present screen's code must start with a prefix allowed in that range; for
// example, 25 gives PRM_DSV, whose prefix PRM is listed for 1 to 42. Counting the present screens
// and matching the catalogue's size shows nothing lies outside the ranges, and the last loop
// probes the numbers just around each range, plus 999.
TEST(ScreenCatalogue, FourRangesByKindWithTheirGaps) {
    struct Range {
        int first, last;
        std::set<int> absent;
        std::set<QString> prefixes;
    };
    const Range ranges[] = {
        {1,
         42,
         {2, 33},
         {"CRA", "USU", "EXC", "ITG", "EXP", "IMP", "INF", "PRM", "GER", "BOL", "INU"}},
        {100, 215, {167}, {"CAD"}},
        {400, 480, {}, {"MVT"}},
        {700, 836, {}, {"REL"}},
    };
    std::size_t inRanges = 0;
    for (const Range& range : ranges) {
        for (int number = range.first; number <= range.last; ++number) {
            SCOPED_TRACE(number);
            const Tela_Catalogo* screen = Tela_Do_Catalogo(number);
            // Compares two booleans, so both a hole where a screen is expected and a screen in a
            // gap such as 2, 33 or 167 fail this same check.
            EXPECT_EQ(screen == nullptr, range.absent.count(number) == 1);
            if (!screen)
                continue;
            ++inRanges;
            const QString code = QString::fromUtf16(screen->codigo);
            // section(u'_', 0, 0) takes the text before the first underscore, or the whole code
            // when it has none; count is 1 only for an allowed prefix.
            EXPECT_EQ(range.prefixes.count(code.section(u'_', 0, 0)), 1u) << code.toStdString();
        }
    }
    EXPECT_EQ(inRanges, Catalogo_Telas().size()); // nothing outside the four ranges
    for (int number : {0, 43, 99, 216, 399, 481, 699, 837, 999})
        EXPECT_EQ(Tela_Do_Catalogo(number), nullptr) << number;
}

// "Cadastro de ", "Movimento de " or "Relatório de ", then the words of the code's abbreviations.
TEST(ScreenCatalogue, OtherTitlesFollowTheRule) {
    // Prefix to title opening. kinds.at throws for any other prefix, and gtest reports the
    // exception as a failure of this test.
    const std::map<QString, QString> kinds{
        {"CAD", "Cadastro de "}, {"MVT", "Movimento de "}, {"REL", "Relatório de "}};
    // Abbreviations that, when they stand third or later in a code, must appear in the title as "
    // - " followed by this word; other abbreviations are not checked.
    const std::map<QString, QString> frequent{
        {"BXA", "Baixa"},  {"ENT", "Entrada"},  {"TNF", "Transferência"},
        {"ITE", "Itens"},  {"EST", "Estoque"},  {"VEN", "Venda"},
        {"ATU", "Atual"},  {"ANA", "Análise"},  {"DAD", "Dados Adicionais"},
        {"FAT", "Fatura"}, {"PGT", "Pagamento"}};
    for (const Tela_Catalogo& screen : Catalogo_Telas()) {
        const QString code = QString::fromUtf16(screen.codigo);
        const QString title = QString::fromUtf16(screen.descricao);
        SCOPED_TRACE(code.toStdString() + " " + title.toStdString());
        // 27 is the length of the longest listed code, INF_LCT_PAR_CNC_BCA_ITE_BXA. Code and title
        // are both written between apostrophes in the TEL inserts the step sends, so neither may
        // contain one.
        EXPECT_LE(code.size(), 27);
        EXPECT_LE(title.size(), 69);
        EXPECT_FALSE(title.contains(u'\'') || code.contains(u'\''));
        // Numbers below 100 and the departing titles, such as 186 Cadastro Químico without "de",
        // are exempt from the rule.
        if (screen.numero < 100 || departs(screen.numero))
            continue;
        const QStringList parts = code.split(u'_');
        EXPECT_TRUE(title.startsWith(kinds.at(parts[0])));
        // Starts at index 2 because index 1 is the subject itself. REL_ETQ_BXA splits into REL,
        // ETQ and BXA, and only BXA is looked up, which requires " - Baixa", as in 712 Relatório
        // de Etiqueta - Baixa.
        for (qsizetype i = 2; i < parts.size(); ++i) {
            if (frequent.count(parts[i])) {
                EXPECT_TRUE(title.contains(QStringLiteral(" - ") + frequent.at(parts[i])));
            }
        }
    }
}

// One abbreviation reads as the same words in every title the rule composes.
TEST(ScreenCatalogue, AnAbbreviationReadsTheSameInEveryTitle) {
    // Each pattern is searched anywhere in the code. (_|$) keeps a longer abbreviation from
    // matching. The lookahead in the last pattern keeps CAD_CFA_FIN, which must read Classificação
    // Financeira, out of the fiscal pattern, while CAD_CFA_CTB and CAD_GRP_CFA still match it.
    const std::pair<const char*, const char*> words[] = {
        {"_AUT(_|$)", "Autorização"},
        {"_ACT_V01(_|$)", "Acerto de Produtor - Venda (Modelo 01)"},
        // A finance classification, not a fiscal one.
        {"_CFA_FIN$", "Classificação Financeira"},
        {"_CFA(_(?!FIN)|$)", "Classificação Fiscal"},
    };
    // Counts the rule-following screens each pattern matched, so the final loop can fail a pattern
    // that matches none and would otherwise check nothing.
    std::map<QString, int> found;
    for (const Tela_Catalogo& screen : Catalogo_Telas()) {
        if (screen.numero < 100 || departs(screen.numero))
            continue;
        const QString code = QString::fromUtf16(screen.codigo);
        const QString title = QString::fromUtf16(screen.descricao);
        for (const auto& [abbreviation, word] : words) {
            // A code can match more than one pattern and must then contain the words of each.
            if (!QRegularExpression(QString::fromUtf8(abbreviation)).match(code).hasMatch())
                continue;
            ++found[QString::fromUtf8(abbreviation)];
            EXPECT_TRUE(title.contains(QString::fromUtf8(word)))
                << code.toStdString() << ": " << title.toStdString();
        }
    }
    // found[...] inserts 0 for a pattern never matched, so the failure is reported with the
    // pattern's text.
    for (const auto& [abbreviation, word] : words)
        EXPECT_GE(found[QString::fromUtf8(abbreviation)], 1) << abbreviation;
}
