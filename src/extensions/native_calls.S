/* The two places where the calling convention is handled by hand. native_calls.h declares them. */

#define SLOT_BYTES 160 /* kMaxNativeArguments slots */
#define OUTCOME SLOT_BYTES /* where the frame keeps the address of the NativeOutcome */
#define FRAME_BYTES (SLOT_BYTES + 8)

    .text
    .globl NativeCallThunk
    .seh_proc NativeCallThunk
NativeCallThunk:
    sub $(FRAME_BYTES), %rsp
    .seh_stackalloc FRAME_BYTES
    .seh_endprologue
    mov %r8, OUTCOME(%rsp)
    mov %rcx, %r10
    mov $(SLOT_BYTES), %ecx
1:  mov -8(%rdx,%rcx), %rax
    mov %rax, -8(%rsp,%rcx)
    sub $8, %ecx
    jnz 1b

    /* Each of the first four slots goes into both of its registers, as a variadic function needs it. */
    mov (%rsp), %rcx
    mov 8(%rsp), %rdx
    mov 16(%rsp), %r8
    mov 24(%rsp), %r9
    movq %rcx, %xmm0
    movq %rdx, %xmm1
    movq %r8, %xmm2
    movq %r9, %xmm3
.Lguarded:
    call *%r10
    mov OUTCOME(%rsp), %rcx
    mov %rax, (%rcx)
    movq %xmm0, 8(%rcx)
    mov $1, %eax
    jmp .Ldone
.Lcaught:
    xor %eax, %eax
.Ldone:
    add $(FRAME_BYTES), %rsp
    ret
    .seh_handler __C_specific_handler, @except
    .seh_handlerdata
    .long 1
    .rva .Lguarded, .Lcaught, DllCallExceptFilter, .Lcaught
    .text
    .seh_endproc

/* Given the EXCEPTION_POINTERS and the frame of NativeCallThunk, notes the code and accepts the exception. */
DllCallExceptFilter:
    mov (%rcx), %rax
    mov (%rax), %eax
    mov OUTCOME(%rdx), %rcx
    mov %eax, 16(%rcx)
    mov $1, %eax
    ret

    .globl DllCallbackTrampoline
    .seh_proc DllCallbackTrampoline
DllCallbackTrampoline:
    /* In their home slots the register arguments join those on the stack. */
    mov %rcx, 8(%rsp)
    mov %rdx, 16(%rsp)
    mov %r8, 24(%rsp)
    mov %r9, 32(%rsp)
    sub $72, %rsp
    .seh_stackalloc 72
    .seh_endprologue
    movq %xmm0, 32(%rsp)
    movq %xmm1, 40(%rsp)
    movq %xmm2, 48(%rsp)
    movq %xmm3, 56(%rsp)
    mov %r10, %rcx
    lea 80(%rsp), %rdx
    lea 32(%rsp), %r8
    call ServeCallback
    movq %rax, %xmm0
    add $72, %rsp
    ret
    .seh_endproc
