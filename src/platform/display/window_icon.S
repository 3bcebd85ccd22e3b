/* The window's icon: the desktop icon's 64 px picture, built into the program. */
#if defined(__wasm__)
	/* WebAssembly objects keep each symbol in a data section of its own, with its size. */
	.section .rodata.krellix_window_icon,"",@
#elif defined(_WIN32)
	.section .rdata,"dr"
#else
	.section .rodata
#endif
	.p2align 4
	.global krellix_window_icon
krellix_window_icon:
	.incbin KRELLIX_WINDOW_ICON
#ifdef __wasm__
	.size krellix_window_icon, . - krellix_window_icon
#endif
	.global krellix_window_icon_end
krellix_window_icon_end:
#ifdef __wasm__
	.size krellix_window_icon_end, 0
#endif
#ifdef __ELF__
	.section .note.GNU-stack,"",@progbits
#endif
