#pragma once
// The shapes of the loads before a folded operator and the tails after it,
// as the matcher (DecodedCode.cpp) and the handlers (FusedHandlers.inc) of
// the QV_TAIL sequences of FusedSequences.def both need them: the
// instructions of each, and how many.

#define QV_SHAPE_OPS_Reg
#define QV_SHAPE_OPS_Global op_gmovrmi,
#define QV_SHAPE_OPS_Local op_movrbpi,
#define QV_SHAPE_OPS_Imm op_movr,
#define QV_SHAPE_OPS_GlobalGlobal op_gmovrmi, op_gmovrmi,
#define QV_SHAPE_OPS_LocalLocal op_movrbpi, op_movrbpi,
#define QV_SHAPE_OPS_GlobalImm op_gmovrmi, op_movr,
#define QV_SHAPE_OPS_LocalImm op_movrbpi, op_movr,

#define QV_SHAPE_LENGTH_Reg 0
#define QV_SHAPE_LENGTH_Global 1
#define QV_SHAPE_LENGTH_Local 1
#define QV_SHAPE_LENGTH_Imm 1
#define QV_SHAPE_LENGTH_GlobalGlobal 2
#define QV_SHAPE_LENGTH_LocalLocal 2
#define QV_SHAPE_LENGTH_GlobalImm 2
#define QV_SHAPE_LENGTH_LocalImm 2

#define QV_TAIL_OPS_ToGlobal op_gmovr, op_movrir
#define QV_TAIL_OPS_ToLocal op_lea_bp, op_movrir
#define QV_TAIL_OPS_Push op_pushr
#define QV_TAIL_OPS_Return op_addr, op_movrsr, op_popr, op_ret

#define QV_TAIL_LENGTH_ToGlobal 2
#define QV_TAIL_LENGTH_ToLocal 2
#define QV_TAIL_LENGTH_Push 1
#define QV_TAIL_LENGTH_Return 4
